<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ug">
    <context>
        <name />
        <message id="appName">
            <source>汀禾学车</source>
            <translation>تىڭخې ماشىنا ئۆگىنىش</translation>
        </message>
        <message id="category_bus">
            <source>客车</source>
            <translation>ئاپتوبۇس</translation>
        </message>
        <message id="category_bus_tip">
            <source>A1/A3/B1</source>
            <translation>A1/A3/B1</translation>
        </message>
        <message id="category_car">
            <source>小车</source>
            <translation>پىكاپ</translation>
        </message>
        <message id="category_car_tip">
            <source>C1/C2/C3</source>
            <translation>C1/C2/C3</translation>
        </message>
        <message id="category_motor">
            <source>摩托车</source>
            <translation>موتوسىكلىت</translation>
        </message>
        <message id="category_motor_tip">
            <source>D/E/F</source>
            <translation>D/E/F</translation>
        </message>
        <message id="category_truck">
            <source>货车</source>
            <translation>يۈك ئاپتوموبىلى</translation>
        </message>
        <message id="category_truck_tip">
            <source>A2/B2</source>
            <translation>A2/B2</translation>
        </message>
        <message id="cfg_audio">
            <source>开启语音朗读</source>
            <translation>ئاۋازلىق ئۇقۇش</translation>
        </message>
        <message id="cfg_auto_next">
            <source>自动跳转下一题</source>
            <translation>ئاپتۇماتىك ئاتلاش</translation>
        </message>
        <message id="cfg_clear_cache">
            <source>清空学习记录</source>
            <translation>خاتىرنى يۇيۇش</translation>
        </message>
        <message id="cfg_font_size">
            <source>字体大小</source>
            <translation>خەت چوڭلىقى</translation>
        </message>
        <message id="cfg_show_answer">
            <source>显示答案</source>
            <translation>جاۋابى كۆرۈنسۇن</translation>
        </message>
        <message id="cfg_show_skill">
            <source>显示答题技巧</source>
            <translation>سۇئال يەشمىسى كۆرۈنسۇن</translation>
        </message>
        <message id="choose_to_start">
            <source>开始练习</source>
            <translation>مۇقۇملاش</translation>
        </message>
        <message id="contact_us">
            <source>联系我们</source>
            <translation>ئالاقىلشىڭ</translation>
        </message>
        <message id="cuoti">
            <source>没有错题记录</source>
            <translation>خاتا ئىشلىگەن سۇئال يوقكەن</translation>
        </message>
        <message id="dialog_content_finish_exam">
            <source>确定结束考试吗？</source>
            <translation>ئىمتاھاننى ئاخىرلاشتۇرامسىز ؟</translation>
        </message>
        <message id="dialog_content_wrong_more">
            <source>错题超过5题，考试不合格，继续答题吗？</source>
            <translation>خاتا ئىشلىگىنىڭىز 5 دىن ئېشىپ كەتتى ، ئىمتاھاندىن ئۆتەلمىدىڭىز ، داۋاملىق ئىشلەمسىز ؟</translation>
        </message>
        <message id="dialog_opt_cancel">
            <source>取消</source>
            <translation>ئەمەلدىن قالدۇرۇش</translation>
        </message>
        <message id="dialog_opt_continue">
            <source>继续考试</source>
            <translation>داۋاملاشتۇرىمەن</translation>
        </message>
        <message id="dialog_opt_finish">
            <source>结束考试</source>
            <translation>ئاخىرلاشتۇرۇىمەن</translation>
        </message>
        <message id="dialog_opt_upgrade">
            <source>更新</source>
            <translation>يېڭىلاش</translation>
        </message>
        <message id="dialog_title_choose_bank">
            <source>选择题库</source>
            <translation>سۇئال تۈرىنى تاللاڭ</translation>
        </message>
        <message id="dialog_title_choose_lan">
            <source>选择语言</source>
            <translation>تىل تاللاڭ</translation>
        </message>
        <message id="dialog_title_choose_vehicle">
            <source>请选择交通工具</source>
            <translation>ئاپتوموبىل تۈرىنى تاللاڭ</translation>
        </message>
        <message id="dialog_title_tip">
            <source>提示</source>
            <translation>ئەسكەرتىش</translation>
        </message>
        <message id="exam_analysis">
            <source>解析</source>
            <translation>يەشمىسى</translation>
        </message>
        <message id="exam_btn_commit">
            <source>提交</source>
            <translation>مۇقۇملاش</translation>
        </message>
        <message id="exam_btn_next">
            <source>下一题</source>
            <translation>كىيىنكى سۇئال</translation>
        </message>
        <message id="exam_btn_pre">
            <source>上一题</source>
            <translation>ئالدىنقى سۇئال</translation>
        </message>
        <message id="exam_result_cost_time">
            <source>答题用时</source>
            <translation>ئىمتاھانغا كەتكەن ۋاقىت</translation>
        </message>
        <message id="exam_result_go_back">
            <source>返回首页</source>
            <translation>باش بەتكە قايتىمەن</translation>
        </message>
        <message id="exam_result_minute">
            <source>分钟</source>
            <translation> مىنۇت</translation>
        </message>
        <message id="exam_result_not_uploaded">
            <source>成绩未上传，联网后自动上传</source>
            <translation>نەتىجە يوللانمىدى، تورغا ئۇلانغاندا ئۆزلۈكىدىن يوللىنىدۇ</translation>
        </message>
        <message id="exam_result_not_passed">
            <source>考试未通过</source>
            <translation>ئىمتاھاندىن ئۆتەلمىدىڭىز ، تېخىمۇ تىرىشىڭ</translation>
        </message>
        <message id="exam_result_passed">
            <source>考试通过</source>
            <translation>ئىمتاھاندىن ئۆتتىڭىز</translation>
        </message>
        <message id="exam_result_restart">
            <source>重新考试</source>
            <translation>قايتا ئىمتاھان بېرىمەن</translation>
        </message>
        <message id="exam_result_score">
            <source>分</source>
            <translation> نومۇر</translation>
        </message>
        <message id="exam_result_total_score">
            <source>试卷满分</source>
            <translation>تۇلۇق نومۇر</translation>
        </message>
        <message id="exam_right_answer">
            <source>正确答案</source>
            <translation>توغرا جاۋاب</translation>
        </message>
        <message id="exam_simulated_desk_tip">
            <source>第01考台</source>
            <translation>01-ئىمتاھان ئورنى</translation>
        </message>
        <message id="exam_simulated_left_time">
            <source>剩余时间</source>
            <translation>قالغان ۋاقىت</translation>
        </message>
        <message id="exam_simulated_student_info">
            <source>考生信息</source>
            <translation>ئىمتاھان بەرگۈچى</translation>
        </message>
        <message id="exam_simulated_student_name">
            <source>姓名</source>
            <translation>ئىسىمى</translation>
        </message>
        <message id="exam_simulated_student_sex">
            <source>性别</source>
            <translation>جىنسى</translation>
        </message>
        <message id="exam_simulated_student_subject">
            <source>科目</source>
            <translation>تۈرى</translation>
        </message>
        <message id="exam_simulated_student_type">
            <source>类型</source>
            <translation>تۈرى</translation>
        </message>
        <message id="exam_simulated_submit">
            <source>交卷</source>
            <translation>ئاخىرلاشتۇرۇش</translation>
        </message>
        <message id="exam_simulated_tip_1">
            <source>操作提示</source>
            <translation>ئەسكەرتىش</translation>
        </message>
        <message id="exam_simulated_tip_2">
            <source>请在被选答案中选择你认为正确的答案</source>
            <translation>توغرا دەپ ئويلىغان جاۋابىڭىزنى تاللاڭ</translation>
        </message>
        <message id="exam_simulated_title">
            <source>理论考核</source>
            <translation>تەقلىدىي ئىمتاھان</translation>
        </message>
        <message id="exam_simulated_title_statics">
            <source>统计</source>
            <translation>ستاتىستىكا</translation>
        </message>
        <message id="exam_your_answer">
            <source>你的答案</source>
            <translation>جاۋابىڭىز </translation>
        </message>
        <message id="fetch_error">
            <source>请求失败</source>
            <translation>مەغلۇپ بولدى</translation>
        </message>
        <message id="go_exam">
            <source>去考试</source>
            <translation>ئىمتاھان بېرەي</translation>
        </message>
        <message id="go_study">
            <source>去学习</source>
            <translation>سۇئال ئىشلەي</translation>
        </message>
        <message id="info_collection">
            <source>我的收藏</source>
            <translation>ساقلىغانلىرىم</translation>
        </message>
        <message id="info_loop_practice">
            <source>顺序练习</source>
            <translation>تەرتىپلىك مەشىق</translation>
        </message>
        <message id="info_simulated_exam">
            <source>模拟考试</source>
            <translation>تەقلىدىي ئىمتاھان</translation>
        </message>
        <message id="info_wrong_question">
            <source>我的错题</source>
            <translation>خاتالاشقىنىم</translation>
        </message>
        <message id="latest_version">
            <source>当前已是最新版本</source>
            <translation>ھازىرقى نەشىرى ئەڭ يېڭىكەن</translation>
        </message>
        <message id="mark_skill">
            <source>图标技巧</source>
            <translation>قاتناش بەلگىلىرى</translation>
        </message>
        <message id="more">
            <source>更多题型</source>
            <translation>تېخىمۇ كۆپ</translation>
        </message>
        <message id="page_back">
            <source>返回</source>
            <translation>قايتىش</translation>
        </message>
        <message id="progress_file_download">
            <source>文件下载中...</source>
            <translation>يېڭى نەشىرى چۈشىۋاتىدۇ</translation>
        </message>
        <message id="progress_file_transform">
            <source>文件传输中...</source>
            <translation>يۈكلىنىۋاتىدۇ</translation>
        </message>
        <message id="progress_file_unzip">
            <source>文件解压中...</source>
            <translation>يېڭى نەشىرى قاچىلنىۋاتىدۇ</translation>
        </message>
        <message id="qt_icon_techniques">
            <source>图表技巧</source>
            <translation>قاتناش بەلگىلىرى</translation>
        </message>
        <message id="qt_more">
            <source>更多题型</source>
            <translation>تېخىمۇ كۆپ</translation>
        </message>
        <message id="qt_multiple_choice">
            <source>多选题</source>
            <translation>كۆپ تاللاش سۇئالى</translation>
        </message>
        <message id="qt_pic">
            <source>图片题</source>
            <translation>رەسىملىك سۇئال</translation>
        </message>
        <message id="qt_single_choice">
            <source>单选题</source>
            <translation>تاق تاللاش سۇئالى</translation>
        </message>
        <message id="qt_true_or_false">
            <source>判断题</source>
            <translation>ھۆكۈم قىلىش سۇئالى</translation>
        </message>
        <message id="question">
            <source>题</source>
            <translation> سۇئال</translation>
        </message>
        <message id="question_bank_full">
            <source>完整题库</source>
            <translation>بارلىق سۇئال</translation>
        </message>
        <message id="question_bank_selected">
            <source>精选题库</source>
            <translation>تاللانغان سۇئال</translation>
        </message>
        <message id="question_cache_clear">
            <source>清空题库</source>
            <translation>خاتىرنى يۇيۇش</translation>
        </message>
        <message id="shoucang">
            <source>没有收藏记录</source>
            <translation>ساقلانغان خاتىرە يوق</translation>
        </message>
        <message id="subject1">
            <source>科目一</source>
            <translation>1 - تۈر</translation>
        </message>
        <message id="subject2">
            <source>科目二</source>
            <translation>2 - تۈر</translation>
        </message>
        <message id="subject3">
            <source>科目三</source>
            <translation>3 - تۈر</translation>
        </message>
        <message id="subject4">
            <source>科目四</source>
            <translation>4 - تۈر</translation>
        </message>
        <message id="tip_mobile_version">
            <source>手机版</source>
            <translation>يانفۇن نۇسخىسى</translation>
        </message>
        <message id="title_exam_page">
            <source>机动车驾驶员考试系统</source>
            <translation>تەقلىدىي ئىمتاھان</translation>
        </message>
        <message id="version_upgrade">
            <source>版本更新</source>
            <translation>نەشىر يېڭىلاش</translation>
        </message>
        <message id="random_practice">
            <source>随机练习</source>
            <translation>تاللاش بىلەن مەشىق</translation>
        </message>
        <message id="must_practice">
            <source>必考题</source>
            <translation>چوقۇم مەشىق</translation>
        </message>
        <message id="special_practice">
            <source>专项练习</source>
            <translation>ئالاھىدە مەشىق</translation>
        </message>
        <message id="score_report">
            <source>成绩单</source>
            <translation>نومۇر دوكلاتى</translation>
        </message>
        <message id="leimu_1">
            <source>标志标线</source>
            <translation>بەلگە ۋە سىزىقلار</translation>
        </message>
        <message id="leimu_2">
            <source>速度距离</source>
            <translation>سۈرئەت ۋە ئارىلىق</translation>
        </message>
        <message id="leimu_3">
            <source>道路通行</source>
            <translation>يول قاتنىشى</translation>
        </message>
        <message id="leimu_4">
            <source>记分罚款</source>
            <translation>نومۇر تۇتۇش ۋە جەرىمانە</translation>
        </message>
        <message id="leimu_5">
            <source>手势仪表</source>
            <translation>قول ئىشارىسى ۋە ئەسۋابلار</translation>
        </message>
        <message id="leimu_6">
            <source>安全驾驶</source>
            <translation>بىخەتەر ھەيدەش</translation>
        </message>
        <message id="progress_title">
            <source>学习记录</source>
            <translation>ئۆگىنىش خاتىرىسى</translation>
        </message>
        <message id="progress_scores">
            <source>模拟考试成绩</source>
            <translation>تەقلىدىي ئىمتاھان نەتىجىسى</translation>
        </message>
        <message id="progress_no_exam">
            <source>先做一次模拟考试</source>
            <translation>ئاۋۋال بىر قېتىم تەقلىدىي ئىمتاھان بېرىڭ</translation>
        </message>
        <message id="progress_recent_pass_rate">
            <source>最近10次通过率</source>
            <translation>ئاخىرقى 10 قېتىملىق ئۆتۈش نىسبىتى</translation>
        </message>
        <message id="progress_categories">
            <source>分类正确率</source>
            <translation>تۈرلەر بويىچە توغرىلىق نىسبىتى</translation>
        </message>
        <message id="progress_no_answers">
            <source>先做几道练习题</source>
            <translation>ئاۋۋال بىر قانچە سۇئال ئىشلەڭ</translation>
        </message>
        <message id="progress_seen">
            <source>已练</source>
            <translation>ئىشلەنگىنى</translation>
        </message>
        <message id="progress_accuracy">
            <source>正确率</source>
            <translation>توغرىلىق</translation>
        </message>
        <message id="progress_estimate">
            <source>预计考试得分</source>
            <translation>مۆلچەرلەنگەن نومۇر</translation>
        </message>
        <message id="progress_ready">
            <source>可以去考试了</source>
            <translation>ئىمتاھانغا بارسىڭىز بولىدۇ</translation>
        </message>
        <message id="progress_not_ready">
            <source>还需继续练习</source>
            <translation>يەنە مەشىق قىلىش كېرەك</translation>
        </message>
        <message id="progress_no_estimate">
            <source>做题或考试后可估计得分</source>
            <translation>سۇئال ئىشلىگەندىن كېيىن نومۇر مۆلچەرلىنىدۇ</translation>
        </message>
        <message id="progress_pass_line">
            <source>及格线</source>
            <translation>ئۆتۈش سىزىقى</translation>
        </message>
        <message id="wrong_review">
            <source>错题复习</source>
            <translation>خاتا سۇئاللارنى تەكرارلاش</translation>
        </message>
        <message id="home_review_button">
            <source>错题复习</source>
            <translation>تەكرارلاش</translation>
        </message>
        <message id="home_review_due">
            <source>今日待复习</source>
            <translation>بۈگۈن تەكرارلايدىغىنى</translation>
        </message>
        <message id="home_wrong_book_empty">
            <source>错题本还是空的，练习中答错的题会自动收进来</source>
            <translation>خاتا سۇئال دەپتىرى تېخى قۇرۇق، مەشىقتە خاتا ئىشلىگەن سۇئاللار ئۆزلۈكىدىن قوشۇلىدۇ</translation>
        </message>
        <message id="practice_confirm_answer">
            <source>确认答案</source>
            <translation>جاۋابنى جەزملەش</translation>
        </message>
        <message id="home_collection_empty">
            <source>还没有收藏题目，练习时点星标即可收藏</source>
            <translation>تېخى ساقلىغان سۇئال يوق، مەشىق قىلغاندا يۇلتۇز بەلگىسىنى باسسىڭىز ساقلىنىدۇ</translation>
        </message>
        <message id="study_mode_full_score">
            <source>满分学习</source>
            <translation>تولۇق نومۇر ئۆگىنىش</translation>
        </message>
        <message id="study_mode_license_restore">
            <source>注销恢复</source>
            <translation>گۇۋاھنامىنى ئەسلىگە كەلتۈرۈش</translation>
        </message>
        <message id="study_mode_three_ability">
            <source>三力题库</source>
            <translation>ئۈچ ئىقتىدار سۇئاللىرى</translation>
        </message>
        <message id="practice_answer_card">
            <source>答题卡</source>
            <translation>جاۋاب كارتىسى</translation>
        </message>
        <message id="practice_card_right">
            <source>答对</source>
            <translation>توغرا</translation>
        </message>
        <message id="practice_card_wrong">
            <source>答错</source>
            <translation>خاتا</translation>
        </message>
        <message id="practice_card_unanswered">
            <source>未答</source>
            <translation>ئىشلەنمىگەن</translation>
        </message>
        <message id="practice_card_current">
            <source>当前题</source>
            <translation>نۆۋەتتىكى سۇئال</translation>
        </message>
        <message id="practice_card_cell">
            <source>第 %1 题：%2</source>
            <translation>%1-سۇئال: %2</translation>
        </message>
        <message id="practice_close">
            <source>关闭</source>
            <translation>تاقاش</translation>
        </message>
        <message id="practice_tool_card">
            <source>题卡</source>
            <translation>سۇئال كارتىسى</translation>
        </message>
        <message id="practice_tool_collect">
            <source>收藏</source>
            <translation>ساقلاش</translation>
        </message>
        <message id="practice_tool_skill">
            <source>语音技巧</source>
            <translation>ئاۋازلىق ماھارەت</translation>
        </message>
        <message id="practice_tool_read">
            <source>读题</source>
            <translation>سۇئال ئوقۇش</translation>
        </message>
        <message id="practice_tool_keyword">
            <source>关键字</source>
            <translation>ئاچقۇچلۇق سۆز</translation>
        </message>
        <message id="practice_tool_settings">
            <source>设置</source>
            <translation>تەڭشەك</translation>
        </message>
        <message id="practice_key_space">
            <source>空格</source>
            <translation>بوشلۇق</translation>
        </message>
        <message id="practice_state_on">
            <source>已开启</source>
            <translation>ئوچۇق</translation>
        </message>
        <message id="practice_state_off">
            <source>已关闭</source>
            <translation>تاقاق</translation>
        </message>
        <message id="practice_progress">
            <source>进度</source>
            <translation>ئىلگىرىلەش</translation>
        </message>
        <message id="practice_progress_value">
            <source>第 %1 题，共 %2 题</source>
            <translation>%2 سۇئالنىڭ %1-سى</translation>
        </message>
        <message id="practice_tool_collected">
            <source>已收藏</source>
            <translation>ساقلاندى</translation>
        </message>
        <message id="practice_no_recording">
            <source>本题没有读题音频</source>
            <translation>بۇ سۇئالنىڭ ئوقۇش ئاۋازى يوق</translation>
        </message>
        <message id="practice_no_sound_output">
            <source>没有可用的声音输出设备</source>
            <translation>ئىشلەتكىلى بولىدىغان ئاۋاز چىقىرىش ئۈسكۈنىسى يوق</translation>
        </message>
        <message id="practice_cannot_play">
            <source>本题音频无法播放</source>
            <translation>بۇ سۇئالنىڭ ئاۋازىنى قويغىلى بولمىدى</translation>
        </message>
        <message id="practice_selected">
            <source>已选中</source>
            <translation>تاللانغان</translation>
        </message>
        <message id="practice_font_size_value">
            <source>字体大小 %1</source>
            <translation>خەت چوڭلىقى %1</translation>
        </message>
        <message id="practice_no_skill">
            <source>暂无答题技巧</source>
            <translation>ماھارەت يوق</translation>
        </message>
        <message id="practice_skill_prefix">
            <source>技巧：</source>
            <translation>ماھارەت: </translation>
        </message>
        <message id="practice_option_chosen">
            <source>已选</source>
            <translation>تاللانغان</translation>
        </message>
        <message id="practice_option_wrong">
            <source>选错</source>
            <translation>خاتا تاللانغان</translation>
        </message>
        <message id="practice_option_missed">
            <source>漏选的正确答案</source>
            <translation>تاللانمىغان توغرا جاۋاب</translation>
        </message>
        <message id="practice_option_true">
            <source>正确</source>
            <translation>توغرا</translation>
        </message>
        <message id="practice_option_false">
            <source>错误</source>
            <translation>خاتا</translation>
        </message>
        <message id="practice_replay">
            <source>重播</source>
            <translation>قايتا قويۇش</translation>
        </message>
        <message id="practice_skill_answers">
            <source>您选的答案：%1    正确答案：%2</source>
            <translation>سىز تاللىغان جاۋاب: %1    توغرا جاۋاب: %2</translation>
        </message>
        <message id="practice_wrong_study">
            <source>错题学习</source>
            <translation>خاتا سۇئالنى ئۆگىنىش</translation>
        </message>
        <message id="practice_no_explanation">
            <source>暂无解析</source>
            <translation>يەشمىسى يوق</translation>
        </message>
        <message id="practice_your_answer">
            <source>您的答案</source>
            <translation>جاۋابىڭىز</translation>
        </message>
        <message id="special_config_failed">
            <source>加载配置失败：</source>
            <translation>تەڭشەكنى يۈكلەش مەغلۇپ بولدى: </translation>
        </message>
        <message id="special_questions_failed">
            <source>加载题目失败：</source>
            <translation>سۇئاللارنى يۈكلەش مەغلۇپ بولدى: </translation>
        </message>
        <message id="special_no_category">
            <source>请先选择车型</source>
            <translation>ئاۋۋال ماشىنا تۈرىنى تاللاڭ</translation>
        </message>
        <message id="special_no_questions">
            <source>没有可用的题目</source>
            <translation>ئىشلەتكىلى بولىدىغان سۇئال يوق</translation>
        </message>
        <message id="special_empty">
            <source>暂无题目</source>
            <translation>سۇئال يوق</translation>
        </message>
        <message id="special_question_count">
            <source>%1 题</source>
            <translation>%1 سۇئال</translation>
        </message>
        <message id="special_no_questions_server">
            <source>暂无可用题目，请检查后端数据库</source>
            <translation>ئىشلەتكىلى بولىدىغان سۇئال يوق، مۇلازىمېتىر ساندانىنى تەكشۈرۈڭ</translation>
        </message>
        <message id="special_config_error">
            <source>系统配置错误</source>
            <translation>سىستېما تەڭشىكى خاتا</translation>
        </message>
        <message id="special_three_ability_test">
            <source>三力测试</source>
            <translation>ئۈچ ئىقتىدار سىنىقى</translation>
        </message>
        <message id="special_three_ability_skills">
            <source>记忆力 · 判断力 · 反应力</source>
            <translation>ئەستە تۇتۇش · ھۆكۈم قىلىش · ئىنكاس</translation>
        </message>
        <message id="special_exam_facts">
            <source>考试说明</source>
            <translation>ئىمتاھان چۈشەندۈرۈشى</translation>
        </message>
        <message id="special_fact_types">
            <source>考试题型</source>
            <translation>سۇئال تۈرلىرى</translation>
        </message>
        <message id="special_fact_types_value">
            <source>判断题%1道 + 单选题%2道</source>
            <translation>ھۆكۈم قىلىش سۇئالى %1 + تاق تاللاش سۇئالى %2</translation>
        </message>
        <message id="special_fact_time">
            <source>考试时间</source>
            <translation>ئىمتاھان ۋاقتى</translation>
        </message>
        <message id="special_fact_minutes">
            <source>%1分钟</source>
            <translation>%1 مىنۇت</translation>
        </message>
        <message id="special_fact_total">
            <source>总分</source>
            <translation>ئومۇمىي نومۇر</translation>
        </message>
        <message id="special_fact_points">
            <source>%1分</source>
            <translation>%1 نومۇر</translation>
        </message>
        <message id="special_fact_pass">
            <source>及格分</source>
            <translation>ئۆتۈش نومۇرى</translation>
        </message>
        <message id="special_three_ability_note">
            <source>“三力”测试用于记忆力、判断力、反应力测试。模拟考试随机抽取判断题和选择题，考试时间20分钟，满分100分，90分合格。</source>
            <translation>«ئۈچ ئىقتىدار» سىنىقى ئەستە تۇتۇش، ھۆكۈم قىلىش ۋە ئىنكاس قايتۇرۇش ئىقتىدارىنى سىنايدۇ. تەقلىدىي ئىمتاھاندا ھۆكۈم قىلىش ۋە تاللاش سۇئاللىرى ئىختىيارىي تاللىنىدۇ، ئىمتاھان ۋاقتى 20 مىنۇت، تولۇق نومۇر 100، 90 نومۇر ئالسا ئۆتىدۇ.</translation>
        </message>
        <message id="special_vehicle_line">
            <source>车型：%1</source>
            <translation>ماشىنا تۈرى: %1</translation>
        </message>
        <message id="special_too_few_questions">
            <source>题目数量不足%1题（当前%2题），无法开始考试</source>
            <translation>سۇئال سانى %1 دىن ئاز (ھازىر %2 سۇئال)، ئىمتاھاننى باشلىغىلى بولمايدۇ</translation>
        </message>
        <message id="practice_picture">
            <source>题目图片</source>
            <translation>سۇئال رەسىمى</translation>
        </message>
        <message id="practice_picture_enlarge">
            <source>按回车放大</source>
            <translation>چوڭايتىش ئۈچۈن Enter نى بېسىڭ</translation>
        </message>
        <message id="practice_picture_enlarged">
            <source>放大的题目图片</source>
            <translation>چوڭايتىلغان سۇئال رەسىمى</translation>
        </message>
        <message id="exam_hall_name">
            <source>澄川考场</source>
            <translation>چېڭچۈەن ئىمتاھان مەيدانى</translation>
        </message>
        <message id="exam_candidate_gender_line">
            <source>性别：  男</source>
            <translation>جىنسى:  ئەر</translation>
        </message>
        <message id="exam_candidate_type_line">
            <source>类型：  %1</source>
            <translation>تىپى:  %1</translation>
        </message>
        <message id="exam_candidate_subject_line">
            <source>科目：  %1</source>
            <translation>پەن:  %1</translation>
        </message>
        <message id="exam_candidate_name_line">
            <source>姓名：  %1</source>
            <translation>ئىسمى:  %1</translation>
        </message>
        <message id="exam_remaining_spoken">
            <source>%1 分 %2 秒</source>
            <translation>%1 مىنۇت %2 سېكۇنت</translation>
        </message>
        <message id="exam_time_up">
            <source>考试时间到</source>
            <translation>ئىمتاھان ۋاقتى توشتى</translation>
        </message>
        <message id="exam_finish_title">
            <source>考试确认窗口</source>
            <translation>ئىمتاھاننى جەزملەش كۆزنىكى</translation>
        </message>
        <message id="exam_finish_confirm">
            <source>确认交卷</source>
            <translation>تاپشۇرۇشنى جەزملەش</translation>
        </message>
        <message id="exam_finish_tip">
            <source>操作提示：</source>
            <translation>مەشغۇلات ئەسكەرتمىسى:</translation>
        </message>
        <message id="exam_finish_counts">
            <source>你当前考试答对%1题，答错%2题，未答%3题。</source>
            <translation>سىز ھازىرغىچە %1 سوئالغا توغرا، %2 سوئالغا خاتا جاۋاب بەردىڭىز، %3 سوئالغا جاۋاب بەرمىدىڭىز.</translation>
        </message>
        <message id="exam_finish_line_confirm">
            <source>1、点击【%1】，将提交考试成绩，结束考试！</source>
            <translation>1. «%1» نى باسسىڭىز، ئىمتاھان نەتىجىسى تاپشۇرۇلۇپ، ئىمتاھان ئاخىرلىشىدۇ!</translation>
        </message>
        <message id="exam_finish_line_continue">
            <source>2、点击【%1】，将关闭本窗口，继续考试！</source>
            <translation>2. «%1» نى باسسىڭىز، بۇ كۆزنەك تاقىلىپ، ئىمتاھان داۋاملىشىدۇ!</translation>
        </message>
        <message id="exam_finish_confirm_description">
            <source>提交考试成绩，结束考试</source>
            <translation>ئىمتاھان نەتىجىسىنى تاپشۇرۇپ، ئىمتاھاننى ئاخىرلاشتۇرۇش</translation>
        </message>
        <message id="exam_finish_continue_description">
            <source>关闭本窗口，继续考试</source>
            <translation>بۇ كۆزنەكنى تاقاپ، ئىمتاھاننى داۋاملاشتۇرۇش</translation>
        </message>
        <message id="exam_leave_question">
            <source>确定退出考试？</source>
            <translation>ئىمتاھاندىن راستىنلا چېكىنەمسىز؟</translation>
        </message>
        <message id="exam_leave_confirm">
            <source>确定</source>
            <translation>جەزملەش</translation>
        </message>
        <message id="exam_leave_confirm_description">
            <source>退出考试，本次答题不交卷</source>
            <translation>ئىمتاھاندىن چېكىنىش، بۇ قېتىمقى جاۋابلار تاپشۇرۇلمايدۇ</translation>
        </message>
        <message id="exam_submit_description">
            <source>交卷前会先确认，交卷后显示成绩</source>
            <translation>تاپشۇرۇشتىن بۇرۇن جەزملەيسىز، تاپشۇرغاندىن كېيىن نەتىجە كۆرسىتىلىدۇ</translation>
        </message>
        <message id="exam_operation_type_line">
            <source>操作提示：%1</source>
            <translation>مەشغۇلات ئەسكەرتمىسى: %1</translation>
        </message>
        <message id="exam_operation_hint_true_false">
            <source>本题为判断对错，请判断对错</source>
            <translation>بۇ توغرا-خاتا سوئالى، توغرا ياكى خاتا ئىكەنلىكىنى بېكىتىڭ</translation>
        </message>
        <message id="exam_operation_hint_choice">
            <source>本题为选择题，请选出正确的</source>
            <translation>بۇ تاللاش سوئالى، توغرا جاۋابنى تاللاڭ</translation>
        </message>
        <message id="exam_picture">
            <source>题目图片</source>
            <translation>سوئال رەسىمى</translation>
        </message>
        <message id="exam_picture_description">
            <source>按回车键放大图片</source>
            <translation>رەسىمنى چوڭايتىش ئۈچۈن Enter كۇنۇپكىسىنى بېسىڭ</translation>
        </message>
        <message id="exam_grid_number">
            <source>题号</source>
            <translation>نومۇر</translation>
        </message>
        <message id="exam_grid_cell">
            <source>第 %1 题</source>
            <translation>%1-سوئال</translation>
        </message>
        <message id="exam_cell_blank">
            <source>未答</source>
            <translation>جاۋاب بېرىلمىگەن</translation>
        </message>
        <message id="exam_cell_answered">
            <source>已答</source>
            <translation>جاۋاب بېرىلگەن</translation>
        </message>
        <message id="exam_cell_right">
            <source>答对</source>
            <translation>توغرا</translation>
        </message>
        <message id="exam_cell_wrong">
            <source>答错</source>
            <translation>خاتا</translation>
        </message>
        <message id="exam_cell_current">
            <source>%1，当前题</source>
            <translation>%1، نۆۋەتتىكى سوئال</translation>
        </message>
        <message id="exam_grid_column">
            <source>%1列</source>
            <translation>%1</translation>
        </message>
        <message id="exam_grid_row">
            <source>%1行</source>
            <translation>%1-قۇر</translation>
        </message>
        <message id="exam_answer_button">
            <source>答案 %1</source>
            <translation>جاۋاب %1</translation>
        </message>
        <message id="exam_answer_state_plain">
            <source>未选</source>
            <translation>تاللانمىغان</translation>
        </message>
        <message id="exam_answer_state_chosen">
            <source>已选</source>
            <translation>تاللانغان</translation>
        </message>
        <message id="exam_answer_state_right">
            <source>已选，正确</source>
            <translation>تاللانغان، توغرا</translation>
        </message>
        <message id="exam_answer_state_wrong">
            <source>已选，错误</source>
            <translation>تاللانغان، خاتا</translation>
        </message>
        <message id="exam_question_caption">
            <source>考试题目</source>
            <translation>ئىمتاھان سوئالى</translation>
        </message>
        <message id="exam_your_choice">
            <source>您选择的答案：</source>
            <translation>سىز تاللىغان جاۋاب: </translation>
        </message>
        <message id="exam_right_answer_label">
            <source>正确答案：</source>
            <translation>توغرا جاۋاب: </translation>
        </message>
        <message id="exam_previous_description">
            <source>回到上一道题</source>
            <translation>ئالدىنقى سوئالغا قايتىش</translation>
        </message>
        <message id="exam_next_description">
            <source>判定本题并进入下一道题</source>
            <translation>بۇ سوئالنى باھالاپ، كېيىنكى سوئالغا ئۆتۈش</translation>
        </message>
        <message id="exam_result_pass_mark">
            <source>及格线 %1 分</source>
            <translation>ئۆتۈش نومۇرى %1</translation>
        </message>
        <message id="exam_result_wrong_count">
            <source>错题数</source>
            <translation>خاتا سوئال سانى</translation>
        </message>
        <message id="exam_result_question_total">
            <source>共 %1 题</source>
            <translation>جەمئىي %1 سوئال</translation>
        </message>
        <message id="exam_result_time_up">
            <source>考试时间到，已自动交卷</source>
            <translation>ئىمتاھان ۋاقتى توشتى، ئۆزلۈكىدىن تاپشۇرۇلدى</translation>
        </message>
        <message id="exam_result_retry_wrong">
            <source>本次考试错题重练</source>
            <translation>بۇ قېتىمقى خاتا سوئاللارنى قايتا ئىشلەش</translation>
        </message>
        <message id="exam_result_retry_description">
            <source>只练习本次考试答错的题</source>
            <translation>پەقەت بۇ قېتىمقى ئىمتاھاندا خاتا ئىشلىگەن سوئاللارنىلا مەشىق قىلىش</translation>
        </message>
        <message id="exam_result_restart_description">
            <source>清空答案，用同一套试卷重新计时考试</source>
            <translation>جاۋابلارنى تازىلاپ، ئوخشاش سوئال قەغىزى بىلەن قايتىدىن ۋاقىت ھېسابلاپ ئىمتاھان بېرىش</translation>
        </message>
        <message id="exam_result_home_description">
            <source>回到开始考试前的页面</source>
            <translation>ئىمتاھان باشلاشتىن ئىلگىرىكى بەتكە قايتىش</translation>
        </message>
        <message id="exam_result_computing">
            <source>正在统计…</source>
            <translation>ھېسابلاۋاتىدۇ…</translation>
        </message>
        <message id="exam_result_no_wrong">
            <source>本次考试没有错题</source>
            <translation>بۇ قېتىمقى ئىمتاھاندا خاتا سوئال يوق</translation>
        </message>
        <message id="home_current_user">
            <source>当前用户</source>
            <translation>ھازىرقى ئىشلەتكۈچى</translation>
        </message>
        <message id="home_company_name">
            <source>公司名称：%1</source>
            <translation>شىركەت نامى: %1</translation>
        </message>
        <message id="home_company_address">
            <source>公司地址：%1</source>
            <translation>شىركەت ئادرېسى: %1</translation>
        </message>
        <message id="home_user_card">
            <source>当前用户：%1</source>
            <translation>ھازىرقى ئىشلەتكۈچى: %1</translation>
        </message>
        <message id="home_user_card_description">
            <source>语言、深色模式、学习记录、退出登录</source>
            <translation>تىل، قاراڭغۇ ھالەت، ئۆگىنىش خاتىرىسى، چېكىنىش</translation>
        </message>
        <message id="home_choose_vehicle">
            <source>选择车型：%1</source>
            <translation>ماشىنا تۈرىنى تاللاش: %1</translation>
        </message>
        <message id="home_guest">
            <source>游客</source>
            <translation>مېھمان</translation>
        </message>
        <message id="home_version">
            <source>版本号：%1</source>
            <translation>نەشرى: %1</translation>
        </message>
        <message id="home_menu_language">
            <source>语言</source>
            <translation>تىل</translation>
        </message>
        <message id="home_menu_dark_mode">
            <source>深色模式</source>
            <translation>قاراڭغۇ ھالەت</translation>
        </message>
        <message id="home_menu_logout">
            <source>退出登录</source>
            <translation>تىزىمدىن چىقىش</translation>
        </message>
        <message id="home_choose_subject_first">
            <source>请先选择科目</source>
            <translation>ئاۋۋال ئىمتاھان تۈرىنى تاللاڭ</translation>
        </message>
        <message id="home_selected_200">
            <source>精选200题</source>
            <translation>تاللانغان 200 سۇئال</translation>
        </message>
        <message id="home_choose_vehicle_first">
            <source>请先选择车型</source>
            <translation>ئاۋۋال ماشىنا تۈرىنى تاللاڭ</translation>
        </message>
        <message id="home_no_questions">
            <source>暂无可用题目</source>
            <translation>ھازىرچە سۇئال يوق</translation>
        </message>
        <message id="home_no_exam_setting">
            <source>未找到考试设置</source>
            <translation>ئىمتاھان تەڭشىكى تېپىلمىدى</translation>
        </message>
        <message id="home_category_empty">
            <source>该题类目暂无题目</source>
            <translation>بۇ تۈردە ھازىرچە سۇئال يوق</translation>
        </message>
        <message id="home_vehicle_chooser_title">
            <source>选择车型</source>
            <translation>ماشىنا تۈرىنى تاللاڭ</translation>
        </message>
        <message id="common_close">
            <source>关闭</source>
            <translation>تاقاش</translation>
        </message>
        <message id="home_vehicle_list_failed">
            <source>未能获取车型列表，请检查网络后重试</source>
            <translation>ماشىنا تۈرلىرىنى ئالالمىدى، تورنى تەكشۈرۈپ قايتا سىناڭ</translation>
        </message>
        <message id="common_retry">
            <source>重试</source>
            <translation>قايتا سىناش</translation>
        </message>
        <message id="login_error_unreachable">
            <source>无法连接服务器，请确认 %1 服务已启动</source>
            <translation>مۇلازىمېتىرغا ئۇلىنالمىدى، %1 مۇلازىمىتىنىڭ قوزغىتىلغانلىقىنى جەزملەڭ</translation>
        </message>
        <message id="login_error_network">
            <source>网络连接失败，请确认本机后端服务已启动</source>
            <translation>تورغا ئۇلىنالمىدى، بۇ كومپيۇتېردىكى مۇلازىمېتىرنىڭ قوزغىتىلغانلىقىنى جەزملەڭ</translation>
        </message>
        <message id="login_error_no_account">
            <source>账号不存在或填写错误</source>
            <translation>ھېسابات مەۋجۇت ئەمەس ياكى خاتا يېزىلدى</translation>
        </message>
        <message id="login_error_password">
            <source>密码错误</source>
            <translation>پارول خاتا</translation>
        </message>
        <message id="login_error_account_taken">
            <source>账号已存在，请更换账号或直接登录</source>
            <translation>بۇ ھېسابات ئاللىقاچان بار، باشقا ھېسابات ئىشلىتىڭ ياكى بىۋاسىتە كىرىڭ</translation>
        </message>
        <message id="login_error_locked">
            <source>账号已被停用，请联系管理员</source>
            <translation>ھېسابات توختىتىلدى، باشقۇرغۇچى بىلەن ئالاقىلىشىڭ</translation>
        </message>
        <message id="login_fill_in">
            <source>请输入账号和密码</source>
            <translation>ھېسابات ۋە پارولنى كىرگۈزۈڭ</translation>
        </message>
        <message id="login_registration_closed">
            <source>当前未开放注册</source>
            <translation>ھازىرچە تىزىملىتىش ئوچۇق ئەمەس</translation>
        </message>
        <message id="login_error_account_short">
            <source>账号至少 3 位</source>
            <translation>ھېسابات كەم دېگەندە 3 ھەرپ بولسۇن</translation>
        </message>
        <message id="login_error_account_long">
            <source>账号最多 32 位</source>
            <translation>ھېسابات ئەڭ كۆپ بولغاندا 32 ھەرپ بولسۇن</translation>
        </message>
        <message id="login_error_account_characters">
            <source>账号含有不允许的字符</source>
            <translation>ھېساباتتا رۇخسەت قىلىنمىغان ھەرپ بار</translation>
        </message>
        <message id="login_error_password_short">
            <source>密码至少 6 位</source>
            <translation>پارول كەم دېگەندە 6 ھەرپ بولسۇن</translation>
        </message>
        <message id="login_error_password_long">
            <source>密码太长</source>
            <translation>پارول بەك ئۇزۇن</translation>
        </message>
        <message id="login_passwords_differ">
            <source>两次输入的密码不一致</source>
            <translation>ئىككى قېتىم كىرگۈزگەن پارول ئوخشاش ئەمەس</translation>
        </message>
        <message id="login_error_signed_out">
            <source>请先登录</source>
            <translation>ئاۋۋال تىزىمغا كىرىڭ</translation>
        </message>
        <message id="login_error_expired">
            <source>登录已失效，请重新登录</source>
            <translation>كىرىش ۋاقتى ئۆتۈپ كەتتى، قايتا كىرىڭ</translation>
        </message>
        <message id="login_error_busy">
            <source>服务器繁忙，请稍后再试</source>
            <translation>مۇلازىمېتىر ئالدىراش، سەل تۇرۇپ قايتا سىناڭ</translation>
        </message>
        <message id="login_error_internal">
            <source>服务器内部错误，请稍后再试</source>
            <translation>مۇلازىمېتىردا ئىچكى خاتالىق كۆرۈلدى، سەل تۇرۇپ قايتا سىناڭ</translation>
        </message>
        <message id="login_error_too_long">
            <source>提交的内容太长</source>
            <translation>يوللانغان مەزمۇن بەك ئۇزۇن</translation>
        </message>
        <message id="login_error_bad_request">
            <source>请求无效</source>
            <translation>ئىلتىماس ئىناۋەتسىز</translation>
        </message>
        <message id="login_error_too_many">
            <source>登录失败次数过多，请 %1 分钟后再试</source>
            <translation>كىرىش مەغلۇپ بولۇش سانى بەك كۆپ، %1 مىنۇتتىن كېيىن قايتا سىناڭ</translation>
        </message>
        <message id="login_error_server_setup">
            <source>服务器注册配置异常，请联系管理员</source>
            <translation>مۇلازىمېتىرنىڭ تىزىملىتىش تەڭشىكىدە مەسىلە بار، باشقۇرغۇچى بىلەن ئالاقىلىشىڭ</translation>
        </message>
        <message id="login_error_bad_answer">
            <source>服务器返回的登录数据无效</source>
            <translation>مۇلازىمېتىر قايتۇرغان كىرىش سانلىق مەلۇماتى ئىناۋەتسىز</translation>
        </message>
        <message id="login_error_bad_register_answer">
            <source>服务器返回的注册数据无效</source>
            <translation>مۇلازىمېتىر قايتۇرغان تىزىملىتىش سانلىق مەلۇماتى ئىناۋەتسىز</translation>
        </message>
        <message id="net_unknown_error">
            <source>未知错误</source>
            <translation>نامەلۇم خاتالىق</translation>
        </message>
        <message id="net_server_unreachable">
            <source>无法连接题库服务器，请检查网络</source>
            <translation>سۇئال ئامبىرى مۇلازىمېتىرىغا ئۇلىنالمىدى، تورنى تەكشۈرۈڭ</translation>
        </message>
        <message id="net_load_failed">
            <source>题目加载失败：%1</source>
            <translation>سۇئاللارنى يۈكلىيەلمىدى: %1</translation>
        </message>
        <message id="net_timed_out">
            <source>请求超时</source>
            <translation>ئىلتىماس ۋاقتى ئۆتۈپ كەتتى</translation>
        </message>
        <message id="net_reply_too_large">
            <source>服务器回复过大（超过 %1 MB）</source>
            <translation>مۇلازىمېتىرنىڭ جاۋابى بەك چوڭ (%1 MB دىن ئېشىپ كەتتى)</translation>
        </message>
        <message id="net_redirect_refused">
            <source>服务器把请求转到了其他地址（%1），已拒绝</source>
            <translation>مۇلازىمېتىر ئىلتىماسنى باشقا ئادرېسقا (%1) يۆتكىدى، رەت قىلىندى</translation>
        </message>
        <message id="net_unavailable">
            <source>服务器暂时不可用，请稍后再试</source>
            <translation>مۇلازىمېتىر ۋاقىتلىق ئىشلىمەيدۇ، سەل تۇرۇپ قايتا سىناڭ</translation>
        </message>
        <message id="login_title">
            <source>驾考题库系统</source>
            <translation>شوپۇرلۇق ئىمتاھانى سۇئال ئامبىرى</translation>
        </message>
        <message id="login_welcome">
            <source>欢迎登录</source>
            <translation>خۇش كەلدىڭىز</translation>
        </message>
        <message id="login_account">
            <source>账号或手机号</source>
            <translation>ھېسابات ياكى يانفون نومۇرى</translation>
        </message>
        <message id="login_account_hint">
            <source>请输入账号或手机号</source>
            <translation>ھېسابات ياكى يانفون نومۇرىنى كىرگۈزۈڭ</translation>
        </message>
        <message id="login_password">
            <source>密码</source>
            <translation>پارول</translation>
        </message>
        <message id="login_password_hint">
            <source>请输入密码</source>
            <translation>پارولنى كىرگۈزۈڭ</translation>
        </message>
        <message id="login_remember">
            <source>记住账号密码，下次自动登录</source>
            <translation>ھېسابات ۋە پارولنى ئەستە ساقلاپ، كېيىنكى قېتىم ئاپتوماتىك كىرىش</translation>
        </message>
        <message id="login_button">
            <source>登录</source>
            <translation>كىرىش</translation>
        </message>
        <message id="login_register">
            <source>还没有账号？立即注册</source>
            <translation>ھېساباتىڭىز يوقمۇ؟ دەرھال تىزىملىتىڭ</translation>
        </message>
        <message id="login_failed">
            <source>登录失败</source>
            <translation>كىرەلمىدى</translation>
        </message>
        <message id="login_language_switch">
            <source>界面语言：%1</source>
            <translation>كۆرۈنمە يۈز تىلى: %1</translation>
        </message>
        <message id="login_register_title">
            <source>注册新账号</source>
            <translation>يېڭى ھېسابات تىزىملىتىش</translation>
        </message>
        <message id="login_register_account">
            <source>账号</source>
            <translation>ھېسابات</translation>
        </message>
        <message id="login_register_account_hint">
            <source>请输入账号（3–32位）</source>
            <translation>ھېساباتنى كىرگۈزۈڭ (3–32 ھەرپ)</translation>
        </message>
        <message id="login_register_password_hint">
            <source>请输入密码（6–64位）</source>
            <translation>پارولنى كىرگۈزۈڭ (6–64 ھەرپ)</translation>
        </message>
        <message id="login_register_confirm">
            <source>确认密码</source>
            <translation>پارولنى جەزملەش</translation>
        </message>
        <message id="login_register_confirm_hint">
            <source>请再次输入密码</source>
            <translation>پارولنى قايتا كىرگۈزۈڭ</translation>
        </message>
        <message id="login_register_limits">
            <source>账号3–32位，密码6–64位</source>
            <translation>ھېسابات 3–32 ھەرپ، پارول 6–64 ھەرپ</translation>
        </message>
        <message id="login_register_submit">
            <source>注册并登录</source>
            <translation>تىزىملىتىپ كىرىش</translation>
        </message>
        <message id="login_register_lengths">
            <source>账号需为 3–32 位，密码需为 6–64 位</source>
            <translation>ھېسابات 3–32 ھەرپ، پارول 6–64 ھەرپ بولۇشى كېرەك</translation>
        </message>
        <message id="login_register_failed">
            <source>注册失败</source>
            <translation>تىزىملىتالمىدى</translation>
        </message>
        <message id="signs_previous">
            <source>上一个</source>
            <translation>ئالدىنقىسى</translation>
        </message>
        <message id="signs_next">
            <source>下一个</source>
            <translation>كېيىنكىسى</translation>
        </message>
        <message id="signs_code">
            <source>编码: %1</source>
            <translation>نومۇرى: %1</translation>
        </message>
        <message id="signs_count">
            <source>%1 个</source>
            <translation>%1 دانە</translation>
        </message>
        <message id="signs_title">
            <source>交通图标技巧</source>
            <translation>قاتناش بەلگىلىرى ماھارىتى</translation>
        </message>
        <message id="signs_load_failed">
            <source>加载数据失败: %1</source>
            <translation>سانلىق مەلۇماتنى يۈكلىيەلمىدى: %1</translation>
        </message>
        <message id="update_later">
            <source>稍后</source>
            <translation>كېيىن</translation>
        </message>
        <message id="update_install">
            <source>安装并重启</source>
            <translation>قاچىلاپ قايتا قوزغىتىش</translation>
        </message>
        <message id="update_collapse">
            <source>收起</source>
            <translation>يىغىش</translation>
        </message>
        <message id="update_downloading">
            <source>正在后台下载 %1  %2%</source>
            <translation>ئارقا سۇپىدا %1 چۈشۈرۈلۈۋاتىدۇ  %2%</translation>
        </message>
        <message id="update_ready">
            <source>新版本 %1 已下载，可安装并重启</source>
            <translation>يېڭى نەشرى %1 چۈشۈرۈلدى، قاچىلاپ قايتا قوزغاتسىڭىز بولىدۇ</translation>
        </message>
        <message id="update_installing">
            <source>正在启动安装程序...</source>
            <translation>قاچىلاش پروگراممىسى قوزغىتىلىۋاتىدۇ...</translation>
        </message>
        <message id="update_download_failed_retry">
            <source>更新包下载失败，可稍后重试</source>
            <translation>يېڭىلاش بوغچىسىنى چۈشۈرەلمىدى، كېيىن قايتا سىناڭ</translation>
        </message>
        <message id="update_not_ready">
            <source>安装包尚未就绪</source>
            <translation>قاچىلاش بوغچىسى تېخى تەييار ئەمەس</translation>
        </message>
        <message id="update_launch_failed">
            <source>启动安装程序失败</source>
            <translation>قاچىلاش پروگراممىسىنى قوزغىتالمىدى</translation>
        </message>
        <message id="update_download_failed">
            <source>更新包下载失败</source>
            <translation>يېڭىلاش بوغچىسىنى چۈشۈرەلمىدى</translation>
        </message>
        <message id="update_new_version">
            <source>发现新版本：%1</source>
            <translation>يېڭى نەشرى بايقالدى: %1</translation>
        </message>
        <message id="update_current_version">
            <source>当前版本：%1</source>
            <translation>ھازىرقى نەشرى: %1</translation>
        </message>
        <message id="update_package_size">
            <source>安装包大小：%1</source>
            <translation>قاچىلاش بوغچىسىنىڭ چوڭلۇقى: %1</translation>
        </message>
        <message id="update_enforced">
            <source>本次为强制更新，安装完成后即可继续使用</source>
            <translation>بۇ قېتىملىق يېڭىلاش مەجبۇرىي، قاچىلاپ بولغاندىن كېيىن داۋاملىق ئىشلىتەلەيسىز</translation>
        </message>
        <message id="update_must_install">
            <source>需要安装新版本</source>
            <translation>يېڭى نەشرىنى قاچىلاش كېرەك</translation>
        </message>
        <message id="update_downloaded_install">
            <source>新版本 %1 已下载完成，请安装后继续使用。</source>
            <translation>يېڭى نەشرى %1 چۈشۈرۈلدى، قاچىلىغاندىن كېيىن داۋاملىق ئىشلىتىڭ.</translation>
        </message>
        <message id="app_company_name">
            <source>汀禾学车科技有限公司</source>
            <translation>تىڭخې ماشىنا ئۆگىنىش تېخنىكا چەكلىك شىركىتى</translation>
        </message>
        <message id="app_company_address">
            <source>乌鲁木齐市新市区汀禾路 1 号</source>
            <translation>ئۈرۈمچى شەھىرى يېڭى شەھەر رايونى تىڭخې يولى 1-نومۇر</translation>
        </message>
        <message id="login_show_password">
            <source>显示/隐藏密码</source>
            <translation>پارولنى كۆرسىتىش ياكى يوشۇرۇش</translation>
        </message>
        <message id="answer_letter_joiner">
            <source>、</source>
            <translation>، </translation>
        </message>
        <message id="update_package_manager_required">
            <source>必须更新到新版本 %1，请用系统的软件包管理器更新（sudo apt update &amp;&amp; sudo apt upgrade）</source>
            <translation>يېڭى نەشرى %1 مەجبۇرىي يېڭىلاش، سىستېمىنىڭ يۇمشاق دېتال بوغچا باشقۇرغۇچىسى بىلەن يېڭىلاڭ (sudo apt update &amp;&amp; sudo apt upgrade)</translation>
        </message>
        <message id="update_package_manager">
            <source>新版本 %1 已发布，请用系统的软件包管理器更新（sudo apt update &amp;&amp; sudo apt upgrade）</source>
            <translation>يېڭى نەشرى %1 ئېلان قىلىندى، سىستېمىنىڭ يۇمشاق دېتال بوغچا باشقۇرغۇچىسى بىلەن يېڭىلاڭ (sudo apt update &amp;&amp; sudo apt upgrade)</translation>
        </message>
        <message id="home_clear_bank">
            <source>清除题库缓存</source>
            <translation>سۇئال ئامبىرى ساقلانمىسىنى تازىلاش</translation>
        </message>
        <message id="home_clear_bank_question">
            <source>本机保存的题库占用 %1。清除后，离线学习前需要联网重新下载题库；错题、收藏和学习记录不受影响。</source>
            <translation>بۇ كومپيۇتېردا ساقلانغان سۇئال ئامبىرى %1 ئورۇن ئىگىلەيدۇ. تازىلىغاندىن كېيىن، تورسىز ئۆگىنىشتىن بۇرۇن تورغا ئۇلىنىپ سۇئال ئامبىرىنى قايتا چۈشۈرۈش كېرەك؛ خاتا سۇئاللار، ساقلانغان سۇئاللار ۋە ئۆگىنىش خاتىرىسىگە تەسىر يەتمەيدۇ.</translation>
        </message>
        <message id="home_clear_bank_confirm">
            <source>清除</source>
            <translation>تازىلاش</translation>
        </message>
        <message id="home_offline_bank_updated">
            <source>离线 · 题库更新于 %1</source>
            <translation>تورسىز · سۇئال ئامبىرى يېڭىلانغان ۋاقىت %1</translation>
        </message>
        <message id="home_offline_no_bank">
            <source>离线 · 尚未下载题库</source>
            <translation>تورسىز · سۇئال ئامبىرى تېخى چۈشۈرۈلمىگەن</translation>
        </message>
        <message id="home_bank_downloading">
            <source>正在下载题库 %1%</source>
            <translation>سۇئال ئامبىرى چۈشۈرۈلۈۋاتىدۇ %1%</translation>
        </message>
        <message id="home_menu_bank_size">
            <source>题库缓存 %1</source>
            <translation>سۇئال ئامبىرى ساقلانمىسى %1</translation>
        </message>
        <message id="home_bank_cleared">
            <source>题库缓存已清除</source>
            <translation>سۇئال ئامبىرى ساقلانمىسى تازىلاندى</translation>
        </message>
    </context>
</TS>
