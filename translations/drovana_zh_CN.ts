<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
    <context>
        <name />
        <message id="appName">
            <source>汀禾学车</source>
            <translation>汀禾学车</translation>
        </message>
        <message id="category_bus">
            <source>客车</source>
            <translation>客车</translation>
        </message>
        <message id="category_bus_tip">
            <source>A1/A3/B1</source>
            <translation>A1/A3/B1</translation>
        </message>
        <message id="category_car">
            <source>小车</source>
            <translation>小车</translation>
        </message>
        <message id="category_car_tip">
            <source>C1/C2/C3</source>
            <translation>C1/C2/C3</translation>
        </message>
        <message id="category_motor">
            <source>摩托车</source>
            <translation>摩托车</translation>
        </message>
        <message id="category_motor_tip">
            <source>D/E/F</source>
            <translation>D/E/F</translation>
        </message>
        <message id="category_truck">
            <source>货车</source>
            <translation>货车</translation>
        </message>
        <message id="category_truck_tip">
            <source>A2/B2</source>
            <translation>A2/B2</translation>
        </message>
        <message id="cfg_audio">
            <source>开启语音朗读</source>
            <translation>开启语音朗读</translation>
        </message>
        <message id="cfg_auto_next">
            <source>自动跳转下一题</source>
            <translation>自动跳转下一题</translation>
        </message>
        <message id="cfg_clear_cache">
            <source>清空学习记录</source>
            <translation>清空学习记录</translation>
        </message>
        <message id="cfg_font_size">
            <source>字体大小</source>
            <translation>字体大小</translation>
        </message>
        <message id="cfg_show_answer">
            <source>显示答案</source>
            <translation>显示答案</translation>
        </message>
        <message id="cfg_show_skill">
            <source>显示答题技巧</source>
            <translation>显示答题技巧</translation>
        </message>
        <message id="choose_to_start">
            <source>开始练习</source>
            <translation>开始练习</translation>
        </message>
        <message id="contact_us">
            <source>联系我们</source>
            <translation>联系我们</translation>
        </message>
        <message id="cuoti">
            <source>没有错题记录</source>
            <translation>没有错题记录</translation>
        </message>
        <message id="dialog_content_finish_exam">
            <source>确定结束考试吗？</source>
            <translation>确定结束考试吗？</translation>
        </message>
        <message id="dialog_content_wrong_more">
            <source>错题超过5题，考试不合格，继续答题吗？</source>
            <translation>错题超过5题，考试不合格，继续答题吗？</translation>
        </message>
        <message id="dialog_opt_cancel">
            <source>取消</source>
            <translation>取消</translation>
        </message>
        <message id="dialog_opt_continue">
            <source>继续考试</source>
            <translation>继续考试</translation>
        </message>
        <message id="dialog_opt_finish">
            <source>结束考试</source>
            <translation>结束考试</translation>
        </message>
        <message id="dialog_opt_upgrade">
            <source>更新</source>
            <translation>更新</translation>
        </message>
        <message id="dialog_title_choose_bank">
            <source>选择题库</source>
            <translation>选择题库</translation>
        </message>
        <message id="dialog_title_choose_lan">
            <source>选择语言</source>
            <translation>选择语言</translation>
        </message>
        <message id="dialog_title_choose_vehicle">
            <source>请选择交通工具</source>
            <translation>请选择交通工具</translation>
        </message>
        <message id="dialog_title_tip">
            <source>提示</source>
            <translation>提示</translation>
        </message>
        <message id="exam_analysis">
            <source>解析</source>
            <translation>解析</translation>
        </message>
        <message id="exam_btn_commit">
            <source>提交</source>
            <translation>提交</translation>
        </message>
        <message id="exam_btn_next">
            <source>下一题</source>
            <translation>下一题</translation>
        </message>
        <message id="exam_btn_pre">
            <source>上一题</source>
            <translation>上一题</translation>
        </message>
        <message id="exam_result_cost_time">
            <source>答题用时</source>
            <translation>答题用时</translation>
        </message>
        <message id="exam_result_go_back">
            <source>返回首页</source>
            <translation>返回首页</translation>
        </message>
        <message id="exam_result_minute">
            <source>分钟</source>
            <translation>分钟</translation>
        </message>
        <message id="exam_result_not_uploaded">
            <source>成绩未上传，联网后自动上传</source>
            <translation>成绩未上传，联网后自动上传</translation>
        </message>
        <message id="exam_result_not_passed">
            <source>考试未通过</source>
            <translation>考试未通过</translation>
        </message>
        <message id="exam_result_passed">
            <source>考试通过</source>
            <translation>考试通过</translation>
        </message>
        <message id="exam_result_restart">
            <source>重新考试</source>
            <translation>重新考试</translation>
        </message>
        <message id="exam_result_score">
            <source>分</source>
            <translation>分</translation>
        </message>
        <message id="exam_result_total_score">
            <source>试卷满分</source>
            <translation>试卷满分</translation>
        </message>
        <message id="exam_right_answer">
            <source>正确答案</source>
            <translation>正确答案</translation>
        </message>
        <message id="exam_simulated_desk_tip">
            <source>第01考台</source>
            <translation>第01考台</translation>
        </message>
        <message id="exam_simulated_left_time">
            <source>剩余时间</source>
            <translation>剩余时间</translation>
        </message>
        <message id="exam_simulated_student_info">
            <source>考生信息</source>
            <translation>考生信息</translation>
        </message>
        <message id="exam_simulated_student_name">
            <source>姓名</source>
            <translation>姓名</translation>
        </message>
        <message id="exam_simulated_student_sex">
            <source>性别</source>
            <translation>性别</translation>
        </message>
        <message id="exam_simulated_student_subject">
            <source>科目</source>
            <translation>科目</translation>
        </message>
        <message id="exam_simulated_student_type">
            <source>类型</source>
            <translation>类型</translation>
        </message>
        <message id="exam_simulated_submit">
            <source>交卷</source>
            <translation>交卷</translation>
        </message>
        <message id="exam_simulated_tip_1">
            <source>操作提示</source>
            <translation>操作提示</translation>
        </message>
        <message id="exam_simulated_tip_2">
            <source>请在被选答案中选择你认为正确的答案</source>
            <translation>请在被选答案中选择你认为正确的答案</translation>
        </message>
        <message id="exam_simulated_title">
            <source>理论考核</source>
            <translation>理论考核</translation>
        </message>
        <message id="exam_simulated_title_statics">
            <source>统计</source>
            <translation>统计</translation>
        </message>
        <message id="exam_your_answer">
            <source>你的答案</source>
            <translation>你的答案</translation>
        </message>
        <message id="fetch_error">
            <source>请求失败</source>
            <translation>请求失败</translation>
        </message>
        <message id="go_exam">
            <source>去考试</source>
            <translation>去考试</translation>
        </message>
        <message id="go_study">
            <source>去学习</source>
            <translation>去学习</translation>
        </message>
        <message id="info_collection">
            <source>我的收藏</source>
            <translation>我的收藏</translation>
        </message>
        <message id="info_loop_practice">
            <source>顺序练习</source>
            <translation>顺序练习</translation>
        </message>
        <message id="info_simulated_exam">
            <source>模拟考试</source>
            <translation>模拟考试</translation>
        </message>
        <message id="info_wrong_question">
            <source>我的错题</source>
            <translation>我的错题</translation>
        </message>
        <message id="latest_version">
            <source>当前已是最新版本</source>
            <translation>当前已是最新版本</translation>
        </message>
        <message id="mark_skill">
            <source>图标技巧</source>
            <translation>图标技巧</translation>
        </message>
        <message id="more">
            <source>更多题型</source>
            <translation>更多题型</translation>
        </message>
        <message id="page_back">
            <source>返回</source>
            <translation>返回</translation>
        </message>
        <message id="progress_file_download">
            <source>文件下载中...</source>
            <translation>文件下载中...</translation>
        </message>
        <message id="progress_file_transform">
            <source>文件传输中...</source>
            <translation>文件传输中...</translation>
        </message>
        <message id="progress_file_unzip">
            <source>文件解压中...</source>
            <translation>文件解压中...</translation>
        </message>
        <message id="qt_icon_techniques">
            <source>图表技巧</source>
            <translation>图表技巧</translation>
        </message>
        <message id="qt_more">
            <source>更多题型</source>
            <translation>更多题型</translation>
        </message>
        <message id="qt_multiple_choice">
            <source>多选题</source>
            <translation>多选题</translation>
        </message>
        <message id="qt_pic">
            <source>图片题</source>
            <translation>图片题</translation>
        </message>
        <message id="qt_single_choice">
            <source>单选题</source>
            <translation>单选题</translation>
        </message>
        <message id="qt_true_or_false">
            <source>判断题</source>
            <translation>判断题</translation>
        </message>
        <message id="question">
            <source>题</source>
            <translation>题</translation>
        </message>
        <message id="question_bank_full">
            <source>完整题库</source>
            <translation>完整题库</translation>
        </message>
        <message id="question_bank_selected">
            <source>精选题库</source>
            <translation>精选题库</translation>
        </message>
        <message id="question_cache_clear">
            <source>清空题库</source>
            <translation>清空题库</translation>
        </message>
        <message id="shoucang">
            <source>没有收藏记录</source>
            <translation>没有收藏记录</translation>
        </message>
        <message id="subject1">
            <source>科目一</source>
            <translation>科目一</translation>
        </message>
        <message id="subject2">
            <source>科目二</source>
            <translation>科目二</translation>
        </message>
        <message id="subject3">
            <source>科目三</source>
            <translation>科目三</translation>
        </message>
        <message id="subject4">
            <source>科目四</source>
            <translation>科目四</translation>
        </message>
        <message id="tip_mobile_version">
            <source>手机版</source>
            <translation>手机版</translation>
        </message>
        <message id="title_exam_page">
            <source>机动车驾驶员考试系统</source>
            <translation>机动车驾驶员考试系统</translation>
        </message>
        <message id="version_upgrade">
            <source>版本更新</source>
            <translation>版本更新</translation>
        </message>
        <message id="random_practice">
            <source>随机练习</source>
            <translation>随机练习</translation>
        </message>
        <message id="must_practice">
            <source>必考题</source>
            <translation>必考题</translation>
        </message>
        <message id="special_practice">
            <source>专项练习</source>
            <translation>专项练习</translation>
        </message>
        <message id="score_report">
            <source>成绩单</source>
            <translation>成绩单</translation>
        </message>
        <message id="leimu_1">
            <source>标志标线</source>
            <translation>标志标线</translation>
        </message>
        <message id="leimu_2">
            <source>速度距离</source>
            <translation>速度距离</translation>
        </message>
        <message id="leimu_3">
            <source>道路通行</source>
            <translation>道路通行</translation>
        </message>
        <message id="leimu_4">
            <source>记分罚款</source>
            <translation>记分罚款</translation>
        </message>
        <message id="leimu_5">
            <source>手势仪表</source>
            <translation>手势仪表</translation>
        </message>
        <message id="leimu_6">
            <source>安全驾驶</source>
            <translation>安全驾驶</translation>
        </message>
        <message id="progress_title">
            <source>学习记录</source>
            <translation>学习记录</translation>
        </message>
        <message id="progress_scores">
            <source>模拟考试成绩</source>
            <translation>模拟考试成绩</translation>
        </message>
        <message id="progress_no_exam">
            <source>先做一次模拟考试</source>
            <translation>先做一次模拟考试</translation>
        </message>
        <message id="progress_recent_pass_rate">
            <source>最近10次通过率</source>
            <translation>最近10次通过率</translation>
        </message>
        <message id="progress_categories">
            <source>分类正确率</source>
            <translation>分类正确率</translation>
        </message>
        <message id="progress_no_answers">
            <source>先做几道练习题</source>
            <translation>先做几道练习题</translation>
        </message>
        <message id="progress_seen">
            <source>已练</source>
            <translation>已练</translation>
        </message>
        <message id="progress_accuracy">
            <source>正确率</source>
            <translation>正确率</translation>
        </message>
        <message id="progress_estimate">
            <source>预计考试得分</source>
            <translation>预计考试得分</translation>
        </message>
        <message id="progress_ready">
            <source>可以去考试了</source>
            <translation>可以去考试了</translation>
        </message>
        <message id="progress_not_ready">
            <source>还需继续练习</source>
            <translation>还需继续练习</translation>
        </message>
        <message id="progress_no_estimate">
            <source>做题或考试后可估计得分</source>
            <translation>做题或考试后可估计得分</translation>
        </message>
        <message id="progress_pass_line">
            <source>及格线</source>
            <translation>及格线</translation>
        </message>
        <message id="wrong_review">
            <source>错题复习</source>
            <translation>错题复习</translation>
        </message>
        <message id="home_review_button">
            <source>错题复习</source>
            <translation>错题复习</translation>
        </message>
        <message id="home_review_due">
            <source>今日待复习</source>
            <translation>今日待复习</translation>
        </message>
        <message id="home_wrong_book_empty">
            <source>错题本还是空的，练习中答错的题会自动收进来</source>
            <translation>错题本还是空的，练习中答错的题会自动收进来</translation>
        </message>
        <message id="practice_confirm_answer">
            <source>确认答案</source>
            <translation>确认答案</translation>
        </message>
        <message id="home_collection_empty">
            <source>还没有收藏题目，练习时点星标即可收藏</source>
            <translation>还没有收藏题目，练习时点星标即可收藏</translation>
        </message>
        <message id="study_mode_full_score">
            <source>满分学习</source>
            <translation>满分学习</translation>
        </message>
        <message id="study_mode_license_restore">
            <source>注销恢复</source>
            <translation>注销恢复</translation>
        </message>
        <message id="study_mode_three_ability">
            <source>三力题库</source>
            <translation>三力题库</translation>
        </message>
        <message id="practice_answer_card">
            <source>答题卡</source>
            <translation>答题卡</translation>
        </message>
        <message id="practice_card_right">
            <source>答对</source>
            <translation>答对</translation>
        </message>
        <message id="practice_card_wrong">
            <source>答错</source>
            <translation>答错</translation>
        </message>
        <message id="practice_card_unanswered">
            <source>未答</source>
            <translation>未答</translation>
        </message>
        <message id="practice_card_current">
            <source>当前题</source>
            <translation>当前题</translation>
        </message>
        <message id="practice_card_cell">
            <source>第 %1 题：%2</source>
            <translation>第 %1 题：%2</translation>
        </message>
        <message id="practice_close">
            <source>关闭</source>
            <translation>关闭</translation>
        </message>
        <message id="practice_tool_card">
            <source>题卡</source>
            <translation>题卡</translation>
        </message>
        <message id="practice_tool_collect">
            <source>收藏</source>
            <translation>收藏</translation>
        </message>
        <message id="practice_tool_skill">
            <source>语音技巧</source>
            <translation>语音技巧</translation>
        </message>
        <message id="practice_tool_read">
            <source>读题</source>
            <translation>读题</translation>
        </message>
        <message id="practice_tool_keyword">
            <source>关键字</source>
            <translation>关键字</translation>
        </message>
        <message id="practice_tool_settings">
            <source>设置</source>
            <translation>设置</translation>
        </message>
        <message id="practice_key_space">
            <source>空格</source>
            <translation>空格</translation>
        </message>
        <message id="practice_state_on">
            <source>已开启</source>
            <translation>已开启</translation>
        </message>
        <message id="practice_state_off">
            <source>已关闭</source>
            <translation>已关闭</translation>
        </message>
        <message id="practice_progress">
            <source>进度</source>
            <translation>进度</translation>
        </message>
        <message id="practice_progress_value">
            <source>第 %1 题，共 %2 题</source>
            <translation>第 %1 题，共 %2 题</translation>
        </message>
        <message id="practice_tool_collected">
            <source>已收藏</source>
            <translation>已收藏</translation>
        </message>
        <message id="practice_no_recording">
            <source>本题没有读题音频</source>
            <translation>本题没有读题音频</translation>
        </message>
        <message id="practice_no_sound_output">
            <source>没有可用的声音输出设备</source>
            <translation>没有可用的声音输出设备</translation>
        </message>
        <message id="practice_cannot_play">
            <source>本题音频无法播放</source>
            <translation>本题音频无法播放</translation>
        </message>
        <message id="practice_selected">
            <source>已选中</source>
            <translation>已选中</translation>
        </message>
        <message id="practice_font_size_value">
            <source>字体大小 %1</source>
            <translation>字体大小 %1</translation>
        </message>
        <message id="practice_no_skill">
            <source>暂无答题技巧</source>
            <translation>暂无答题技巧</translation>
        </message>
        <message id="practice_skill_prefix">
            <source>技巧：</source>
            <translation>技巧：</translation>
        </message>
        <message id="practice_option_chosen">
            <source>已选</source>
            <translation>已选</translation>
        </message>
        <message id="practice_option_wrong">
            <source>选错</source>
            <translation>选错</translation>
        </message>
        <message id="practice_option_missed">
            <source>漏选的正确答案</source>
            <translation>漏选的正确答案</translation>
        </message>
        <message id="practice_option_true">
            <source>正确</source>
            <translation>正确</translation>
        </message>
        <message id="practice_option_false">
            <source>错误</source>
            <translation>错误</translation>
        </message>
        <message id="practice_replay">
            <source>重播</source>
            <translation>重播</translation>
        </message>
        <message id="practice_skill_answers">
            <source>您选的答案：%1    正确答案：%2</source>
            <translation>您选的答案：%1    正确答案：%2</translation>
        </message>
        <message id="practice_wrong_study">
            <source>错题学习</source>
            <translation>错题学习</translation>
        </message>
        <message id="practice_no_explanation">
            <source>暂无解析</source>
            <translation>暂无解析</translation>
        </message>
        <message id="practice_your_answer">
            <source>您的答案</source>
            <translation>您的答案</translation>
        </message>
        <message id="special_config_failed">
            <source>加载配置失败：</source>
            <translation>加载配置失败：</translation>
        </message>
        <message id="special_questions_failed">
            <source>加载题目失败：</source>
            <translation>加载题目失败：</translation>
        </message>
        <message id="special_no_category">
            <source>请先选择车型</source>
            <translation>请先选择车型</translation>
        </message>
        <message id="special_no_questions">
            <source>没有可用的题目</source>
            <translation>没有可用的题目</translation>
        </message>
        <message id="special_empty">
            <source>暂无题目</source>
            <translation>暂无题目</translation>
        </message>
        <message id="special_question_count">
            <source>%1 题</source>
            <translation>%1 题</translation>
        </message>
        <message id="special_no_questions_server">
            <source>暂无可用题目，请检查后端数据库</source>
            <translation>暂无可用题目，请检查后端数据库</translation>
        </message>
        <message id="special_config_error">
            <source>系统配置错误</source>
            <translation>系统配置错误</translation>
        </message>
        <message id="special_three_ability_test">
            <source>三力测试</source>
            <translation>三力测试</translation>
        </message>
        <message id="special_three_ability_skills">
            <source>记忆力 · 判断力 · 反应力</source>
            <translation>记忆力 · 判断力 · 反应力</translation>
        </message>
        <message id="special_exam_facts">
            <source>考试说明</source>
            <translation>考试说明</translation>
        </message>
        <message id="special_fact_types">
            <source>考试题型</source>
            <translation>考试题型</translation>
        </message>
        <message id="special_fact_types_value">
            <source>判断题%1道 + 单选题%2道</source>
            <translation>判断题%1道 + 单选题%2道</translation>
        </message>
        <message id="special_fact_time">
            <source>考试时间</source>
            <translation>考试时间</translation>
        </message>
        <message id="special_fact_minutes">
            <source>%1分钟</source>
            <translation>%1分钟</translation>
        </message>
        <message id="special_fact_total">
            <source>总分</source>
            <translation>总分</translation>
        </message>
        <message id="special_fact_points">
            <source>%1分</source>
            <translation>%1分</translation>
        </message>
        <message id="special_fact_pass">
            <source>及格分</source>
            <translation>及格分</translation>
        </message>
        <message id="special_three_ability_note">
            <source>“三力”测试用于记忆力、判断力、反应力测试。模拟考试随机抽取判断题和选择题，考试时间20分钟，满分100分，90分合格。</source>
            <translation>“三力”测试用于记忆力、判断力、反应力测试。模拟考试随机抽取判断题和选择题，考试时间20分钟，满分100分，90分合格。</translation>
        </message>
        <message id="special_vehicle_line">
            <source>车型：%1</source>
            <translation>车型：%1</translation>
        </message>
        <message id="special_too_few_questions">
            <source>题目数量不足%1题（当前%2题），无法开始考试</source>
            <translation>题目数量不足%1题（当前%2题），无法开始考试</translation>
        </message>
        <message id="practice_picture">
            <source>题目图片</source>
            <translation>题目图片</translation>
        </message>
        <message id="practice_picture_enlarge">
            <source>按回车放大</source>
            <translation>按回车放大</translation>
        </message>
        <message id="practice_picture_enlarged">
            <source>放大的题目图片</source>
            <translation>放大的题目图片</translation>
        </message>
        <message id="exam_hall_name">
            <source>澄川考场</source>
            <translation>澄川考场</translation>
        </message>
        <message id="exam_candidate_gender_line">
            <source>性别：  男</source>
            <translation>性别：  男</translation>
        </message>
        <message id="exam_candidate_type_line">
            <source>类型：  %1</source>
            <translation>类型：  %1</translation>
        </message>
        <message id="exam_candidate_subject_line">
            <source>科目：  %1</source>
            <translation>科目：  %1</translation>
        </message>
        <message id="exam_candidate_name_line">
            <source>姓名：  %1</source>
            <translation>姓名：  %1</translation>
        </message>
        <message id="exam_remaining_spoken">
            <source>%1 分 %2 秒</source>
            <translation>%1 分 %2 秒</translation>
        </message>
        <message id="exam_time_up">
            <source>考试时间到</source>
            <translation>考试时间到</translation>
        </message>
        <message id="exam_finish_title">
            <source>考试确认窗口</source>
            <translation>考试确认窗口</translation>
        </message>
        <message id="exam_finish_confirm">
            <source>确认交卷</source>
            <translation>确认交卷</translation>
        </message>
        <message id="exam_finish_tip">
            <source>操作提示：</source>
            <translation>操作提示：</translation>
        </message>
        <message id="exam_finish_counts">
            <source>你当前考试答对%1题，答错%2题，未答%3题。</source>
            <translation>你当前考试答对%1题，答错%2题，未答%3题。</translation>
        </message>
        <message id="exam_finish_line_confirm">
            <source>1、点击【%1】，将提交考试成绩，结束考试！</source>
            <translation>1、点击【%1】，将提交考试成绩，结束考试！</translation>
        </message>
        <message id="exam_finish_line_continue">
            <source>2、点击【%1】，将关闭本窗口，继续考试！</source>
            <translation>2、点击【%1】，将关闭本窗口，继续考试！</translation>
        </message>
        <message id="exam_finish_confirm_description">
            <source>提交考试成绩，结束考试</source>
            <translation>提交考试成绩，结束考试</translation>
        </message>
        <message id="exam_finish_continue_description">
            <source>关闭本窗口，继续考试</source>
            <translation>关闭本窗口，继续考试</translation>
        </message>
        <message id="exam_leave_question">
            <source>确定退出考试？</source>
            <translation>确定退出考试？</translation>
        </message>
        <message id="exam_leave_confirm">
            <source>确定</source>
            <translation>确定</translation>
        </message>
        <message id="exam_leave_confirm_description">
            <source>退出考试，本次答题不交卷</source>
            <translation>退出考试，本次答题不交卷</translation>
        </message>
        <message id="exam_submit_description">
            <source>交卷前会先确认，交卷后显示成绩</source>
            <translation>交卷前会先确认，交卷后显示成绩</translation>
        </message>
        <message id="exam_operation_type_line">
            <source>操作提示：%1</source>
            <translation>操作提示：%1</translation>
        </message>
        <message id="exam_operation_hint_true_false">
            <source>本题为判断对错，请判断对错</source>
            <translation>本题为判断对错，请判断对错</translation>
        </message>
        <message id="exam_operation_hint_choice">
            <source>本题为选择题，请选出正确的</source>
            <translation>本题为选择题，请选出正确的</translation>
        </message>
        <message id="exam_picture">
            <source>题目图片</source>
            <translation>题目图片</translation>
        </message>
        <message id="exam_picture_description">
            <source>按回车键放大图片</source>
            <translation>按回车键放大图片</translation>
        </message>
        <message id="exam_grid_number">
            <source>题号</source>
            <translation>题号</translation>
        </message>
        <message id="exam_grid_cell">
            <source>第 %1 题</source>
            <translation>第 %1 题</translation>
        </message>
        <message id="exam_cell_blank">
            <source>未答</source>
            <translation>未答</translation>
        </message>
        <message id="exam_cell_answered">
            <source>已答</source>
            <translation>已答</translation>
        </message>
        <message id="exam_cell_right">
            <source>答对</source>
            <translation>答对</translation>
        </message>
        <message id="exam_cell_wrong">
            <source>答错</source>
            <translation>答错</translation>
        </message>
        <message id="exam_cell_current">
            <source>%1，当前题</source>
            <translation>%1，当前题</translation>
        </message>
        <message id="exam_grid_column">
            <source>%1列</source>
            <translation>%1列</translation>
        </message>
        <message id="exam_grid_row">
            <source>%1行</source>
            <translation>%1行</translation>
        </message>
        <message id="exam_answer_button">
            <source>答案 %1</source>
            <translation>答案 %1</translation>
        </message>
        <message id="exam_answer_state_plain">
            <source>未选</source>
            <translation>未选</translation>
        </message>
        <message id="exam_answer_state_chosen">
            <source>已选</source>
            <translation>已选</translation>
        </message>
        <message id="exam_answer_state_right">
            <source>已选，正确</source>
            <translation>已选，正确</translation>
        </message>
        <message id="exam_answer_state_wrong">
            <source>已选，错误</source>
            <translation>已选，错误</translation>
        </message>
        <message id="exam_question_caption">
            <source>考试题目</source>
            <translation>考试题目</translation>
        </message>
        <message id="exam_your_choice">
            <source>您选择的答案：</source>
            <translation>您选择的答案：</translation>
        </message>
        <message id="exam_right_answer_label">
            <source>正确答案：</source>
            <translation>正确答案：</translation>
        </message>
        <message id="exam_previous_description">
            <source>回到上一道题</source>
            <translation>回到上一道题</translation>
        </message>
        <message id="exam_next_description">
            <source>判定本题并进入下一道题</source>
            <translation>判定本题并进入下一道题</translation>
        </message>
        <message id="exam_result_pass_mark">
            <source>及格线 %1 分</source>
            <translation>及格线 %1 分</translation>
        </message>
        <message id="exam_result_wrong_count">
            <source>错题数</source>
            <translation>错题数</translation>
        </message>
        <message id="exam_result_question_total">
            <source>共 %1 题</source>
            <translation>共 %1 题</translation>
        </message>
        <message id="exam_result_time_up">
            <source>考试时间到，已自动交卷</source>
            <translation>考试时间到，已自动交卷</translation>
        </message>
        <message id="exam_result_retry_wrong">
            <source>本次考试错题重练</source>
            <translation>本次考试错题重练</translation>
        </message>
        <message id="exam_result_retry_description">
            <source>只练习本次考试答错的题</source>
            <translation>只练习本次考试答错的题</translation>
        </message>
        <message id="exam_result_restart_description">
            <source>清空答案，用同一套试卷重新计时考试</source>
            <translation>清空答案，用同一套试卷重新计时考试</translation>
        </message>
        <message id="exam_result_home_description">
            <source>回到开始考试前的页面</source>
            <translation>回到开始考试前的页面</translation>
        </message>
        <message id="exam_result_computing">
            <source>正在统计…</source>
            <translation>正在统计…</translation>
        </message>
        <message id="exam_result_no_wrong">
            <source>本次考试没有错题</source>
            <translation>本次考试没有错题</translation>
        </message>
        <message id="home_current_user">
            <source>当前用户</source>
            <translation>当前用户</translation>
        </message>
        <message id="home_company_name">
            <source>公司名称：%1</source>
            <translation>公司名称：%1</translation>
        </message>
        <message id="home_company_address">
            <source>公司地址：%1</source>
            <translation>公司地址：%1</translation>
        </message>
        <message id="home_user_card">
            <source>当前用户：%1</source>
            <translation>当前用户：%1</translation>
        </message>
        <message id="home_user_card_description">
            <source>语言、深色模式、学习记录、退出登录</source>
            <translation>语言、深色模式、学习记录、退出登录</translation>
        </message>
        <message id="home_choose_vehicle">
            <source>选择车型：%1</source>
            <translation>选择车型：%1</translation>
        </message>
        <message id="home_guest">
            <source>游客</source>
            <translation>游客</translation>
        </message>
        <message id="home_version">
            <source>版本号：%1</source>
            <translation>版本号：%1</translation>
        </message>
        <message id="home_menu_language">
            <source>语言</source>
            <translation>语言</translation>
        </message>
        <message id="home_menu_dark_mode">
            <source>深色模式</source>
            <translation>深色模式</translation>
        </message>
        <message id="home_menu_logout">
            <source>退出登录</source>
            <translation>退出登录</translation>
        </message>
        <message id="home_choose_subject_first">
            <source>请先选择科目</source>
            <translation>请先选择科目</translation>
        </message>
        <message id="home_selected_200">
            <source>精选200题</source>
            <translation>精选200题</translation>
        </message>
        <message id="home_choose_vehicle_first">
            <source>请先选择车型</source>
            <translation>请先选择车型</translation>
        </message>
        <message id="home_no_questions">
            <source>暂无可用题目</source>
            <translation>暂无可用题目</translation>
        </message>
        <message id="home_no_exam_setting">
            <source>未找到考试设置</source>
            <translation>未找到考试设置</translation>
        </message>
        <message id="home_category_empty">
            <source>该题类目暂无题目</source>
            <translation>该题类目暂无题目</translation>
        </message>
        <message id="home_vehicle_chooser_title">
            <source>选择车型</source>
            <translation>选择车型</translation>
        </message>
        <message id="common_close">
            <source>关闭</source>
            <translation>关闭</translation>
        </message>
        <message id="home_vehicle_list_failed">
            <source>未能获取车型列表，请检查网络后重试</source>
            <translation>未能获取车型列表，请检查网络后重试</translation>
        </message>
        <message id="common_retry">
            <source>重试</source>
            <translation>重试</translation>
        </message>
        <message id="login_error_unreachable">
            <source>无法连接服务器，请确认 %1 服务已启动</source>
            <translation>无法连接服务器，请确认 %1 服务已启动</translation>
        </message>
        <message id="login_error_network">
            <source>网络连接失败，请确认本机后端服务已启动</source>
            <translation>网络连接失败，请确认本机后端服务已启动</translation>
        </message>
        <message id="login_error_no_account">
            <source>账号不存在或填写错误</source>
            <translation>账号不存在或填写错误</translation>
        </message>
        <message id="login_error_password">
            <source>密码错误</source>
            <translation>密码错误</translation>
        </message>
        <message id="login_error_account_taken">
            <source>账号已存在，请更换账号或直接登录</source>
            <translation>账号已存在，请更换账号或直接登录</translation>
        </message>
        <message id="login_error_locked">
            <source>账号已被停用，请联系管理员</source>
            <translation>账号已被停用，请联系管理员</translation>
        </message>
        <message id="login_fill_in">
            <source>请输入账号和密码</source>
            <translation>请输入账号和密码</translation>
        </message>
        <message id="login_registration_closed">
            <source>当前未开放注册</source>
            <translation>当前未开放注册</translation>
        </message>
        <message id="login_error_account_short">
            <source>账号至少 3 位</source>
            <translation>账号至少 3 位</translation>
        </message>
        <message id="login_error_account_long">
            <source>账号最多 32 位</source>
            <translation>账号最多 32 位</translation>
        </message>
        <message id="login_error_account_characters">
            <source>账号含有不允许的字符</source>
            <translation>账号含有不允许的字符</translation>
        </message>
        <message id="login_error_password_short">
            <source>密码至少 6 位</source>
            <translation>密码至少 6 位</translation>
        </message>
        <message id="login_error_password_long">
            <source>密码太长</source>
            <translation>密码太长</translation>
        </message>
        <message id="login_passwords_differ">
            <source>两次输入的密码不一致</source>
            <translation>两次输入的密码不一致</translation>
        </message>
        <message id="login_error_signed_out">
            <source>请先登录</source>
            <translation>请先登录</translation>
        </message>
        <message id="login_error_expired">
            <source>登录已失效，请重新登录</source>
            <translation>登录已失效，请重新登录</translation>
        </message>
        <message id="login_error_busy">
            <source>服务器繁忙，请稍后再试</source>
            <translation>服务器繁忙，请稍后再试</translation>
        </message>
        <message id="login_error_internal">
            <source>服务器内部错误，请稍后再试</source>
            <translation>服务器内部错误，请稍后再试</translation>
        </message>
        <message id="login_error_too_long">
            <source>提交的内容太长</source>
            <translation>提交的内容太长</translation>
        </message>
        <message id="login_error_bad_request">
            <source>请求无效</source>
            <translation>请求无效</translation>
        </message>
        <message id="login_error_too_many">
            <source>登录失败次数过多，请 %1 分钟后再试</source>
            <translation>登录失败次数过多，请 %1 分钟后再试</translation>
        </message>
        <message id="login_error_server_setup">
            <source>服务器注册配置异常，请联系管理员</source>
            <translation>服务器注册配置异常，请联系管理员</translation>
        </message>
        <message id="login_error_bad_answer">
            <source>服务器返回的登录数据无效</source>
            <translation>服务器返回的登录数据无效</translation>
        </message>
        <message id="login_error_bad_register_answer">
            <source>服务器返回的注册数据无效</source>
            <translation>服务器返回的注册数据无效</translation>
        </message>
        <message id="net_unknown_error">
            <source>未知错误</source>
            <translation>未知错误</translation>
        </message>
        <message id="net_server_unreachable">
            <source>无法连接题库服务器，请检查网络</source>
            <translation>无法连接题库服务器，请检查网络</translation>
        </message>
        <message id="net_load_failed">
            <source>题目加载失败：%1</source>
            <translation>题目加载失败：%1</translation>
        </message>
        <message id="net_timed_out">
            <source>请求超时</source>
            <translation>请求超时</translation>
        </message>
        <message id="net_reply_too_large">
            <source>服务器回复过大（超过 %1 MB）</source>
            <translation>服务器回复过大（超过 %1 MB）</translation>
        </message>
        <message id="net_redirect_refused">
            <source>服务器把请求转到了其他地址（%1），已拒绝</source>
            <translation>服务器把请求转到了其他地址（%1），已拒绝</translation>
        </message>
        <message id="net_unavailable">
            <source>服务器暂时不可用，请稍后再试</source>
            <translation>服务器暂时不可用，请稍后再试</translation>
        </message>
        <message id="login_title">
            <source>驾考题库系统</source>
            <translation>驾考题库系统</translation>
        </message>
        <message id="login_welcome">
            <source>欢迎登录</source>
            <translation>欢迎登录</translation>
        </message>
        <message id="login_account">
            <source>账号或手机号</source>
            <translation>账号或手机号</translation>
        </message>
        <message id="login_account_hint">
            <source>请输入账号或手机号</source>
            <translation>请输入账号或手机号</translation>
        </message>
        <message id="login_password">
            <source>密码</source>
            <translation>密码</translation>
        </message>
        <message id="login_password_hint">
            <source>请输入密码</source>
            <translation>请输入密码</translation>
        </message>
        <message id="login_remember">
            <source>记住账号密码，下次自动登录</source>
            <translation>记住账号密码，下次自动登录</translation>
        </message>
        <message id="login_button">
            <source>登录</source>
            <translation>登录</translation>
        </message>
        <message id="login_register">
            <source>还没有账号？立即注册</source>
            <translation>还没有账号？立即注册</translation>
        </message>
        <message id="login_failed">
            <source>登录失败</source>
            <translation>登录失败</translation>
        </message>
        <message id="login_language_switch">
            <source>界面语言：%1</source>
            <translation>界面语言：%1</translation>
        </message>
        <message id="login_register_title">
            <source>注册新账号</source>
            <translation>注册新账号</translation>
        </message>
        <message id="login_register_account">
            <source>账号</source>
            <translation>账号</translation>
        </message>
        <message id="login_register_account_hint">
            <source>请输入账号（3–32位）</source>
            <translation>请输入账号（3–32位）</translation>
        </message>
        <message id="login_register_password_hint">
            <source>请输入密码（6–64位）</source>
            <translation>请输入密码（6–64位）</translation>
        </message>
        <message id="login_register_confirm">
            <source>确认密码</source>
            <translation>确认密码</translation>
        </message>
        <message id="login_register_confirm_hint">
            <source>请再次输入密码</source>
            <translation>请再次输入密码</translation>
        </message>
        <message id="login_register_limits">
            <source>账号3–32位，密码6–64位</source>
            <translation>账号3–32位，密码6–64位</translation>
        </message>
        <message id="login_register_submit">
            <source>注册并登录</source>
            <translation>注册并登录</translation>
        </message>
        <message id="login_register_lengths">
            <source>账号需为 3–32 位，密码需为 6–64 位</source>
            <translation>账号需为 3–32 位，密码需为 6–64 位</translation>
        </message>
        <message id="login_register_failed">
            <source>注册失败</source>
            <translation>注册失败</translation>
        </message>
        <message id="signs_previous">
            <source>上一个</source>
            <translation>上一个</translation>
        </message>
        <message id="signs_next">
            <source>下一个</source>
            <translation>下一个</translation>
        </message>
        <message id="signs_code">
            <source>编码: %1</source>
            <translation>编码: %1</translation>
        </message>
        <message id="signs_count">
            <source>%1 个</source>
            <translation>%1 个</translation>
        </message>
        <message id="signs_title">
            <source>交通图标技巧</source>
            <translation>交通图标技巧</translation>
        </message>
        <message id="signs_load_failed">
            <source>加载数据失败: %1</source>
            <translation>加载数据失败: %1</translation>
        </message>
        <message id="update_later">
            <source>稍后</source>
            <translation>稍后</translation>
        </message>
        <message id="update_install">
            <source>安装并重启</source>
            <translation>安装并重启</translation>
        </message>
        <message id="update_collapse">
            <source>收起</source>
            <translation>收起</translation>
        </message>
        <message id="update_downloading">
            <source>正在后台下载 %1  %2%</source>
            <translation>正在后台下载 %1  %2%</translation>
        </message>
        <message id="update_ready">
            <source>新版本 %1 已下载，可安装并重启</source>
            <translation>新版本 %1 已下载，可安装并重启</translation>
        </message>
        <message id="update_installing">
            <source>正在启动安装程序...</source>
            <translation>正在启动安装程序...</translation>
        </message>
        <message id="update_download_failed_retry">
            <source>更新包下载失败，可稍后重试</source>
            <translation>更新包下载失败，可稍后重试</translation>
        </message>
        <message id="update_not_ready">
            <source>安装包尚未就绪</source>
            <translation>安装包尚未就绪</translation>
        </message>
        <message id="update_launch_failed">
            <source>启动安装程序失败</source>
            <translation>启动安装程序失败</translation>
        </message>
        <message id="update_download_failed">
            <source>更新包下载失败</source>
            <translation>更新包下载失败</translation>
        </message>
        <message id="update_new_version">
            <source>发现新版本：%1</source>
            <translation>发现新版本：%1</translation>
        </message>
        <message id="update_current_version">
            <source>当前版本：%1</source>
            <translation>当前版本：%1</translation>
        </message>
        <message id="update_package_size">
            <source>安装包大小：%1</source>
            <translation>安装包大小：%1</translation>
        </message>
        <message id="update_enforced">
            <source>本次为强制更新，安装完成后即可继续使用</source>
            <translation>本次为强制更新，安装完成后即可继续使用</translation>
        </message>
        <message id="update_must_install">
            <source>需要安装新版本</source>
            <translation>需要安装新版本</translation>
        </message>
        <message id="update_downloaded_install">
            <source>新版本 %1 已下载完成，请安装后继续使用。</source>
            <translation>新版本 %1 已下载完成，请安装后继续使用。</translation>
        </message>
        <message id="app_company_name">
            <source>汀禾学车科技有限公司</source>
            <translation>汀禾学车科技有限公司</translation>
        </message>
        <message id="app_company_address">
            <source>乌鲁木齐市新市区汀禾路 1 号</source>
            <translation>乌鲁木齐市新市区汀禾路 1 号</translation>
        </message>
        <message id="login_show_password">
            <source>显示/隐藏密码</source>
            <translation>显示/隐藏密码</translation>
        </message>
        <message id="answer_letter_joiner">
            <source>、</source>
            <translation>、</translation>
        </message>
        <message id="update_package_manager_required">
            <source>必须更新到新版本 %1，请用系统的软件包管理器更新（sudo apt update &amp;&amp; sudo apt upgrade）</source>
            <translation>必须更新到新版本 %1，请用系统的软件包管理器更新（sudo apt update &amp;&amp; sudo apt upgrade）</translation>
        </message>
        <message id="update_package_manager">
            <source>新版本 %1 已发布，请用系统的软件包管理器更新（sudo apt update &amp;&amp; sudo apt upgrade）</source>
            <translation>新版本 %1 已发布，请用系统的软件包管理器更新（sudo apt update &amp;&amp; sudo apt upgrade）</translation>
        </message>
        <message id="home_clear_bank">
            <source>清除题库缓存</source>
            <translation>清除题库缓存</translation>
        </message>
        <message id="home_clear_bank_question">
            <source>本机保存的题库占用 %1。清除后，离线学习前需要联网重新下载题库；错题、收藏和学习记录不受影响。</source>
            <translation>本机保存的题库占用 %1。清除后，离线学习前需要联网重新下载题库；错题、收藏和学习记录不受影响。</translation>
        </message>
        <message id="home_clear_bank_confirm">
            <source>清除</source>
            <translation>清除</translation>
        </message>
        <message id="home_offline_bank_updated">
            <source>离线 · 题库更新于 %1</source>
            <translation>离线 · 题库更新于 %1</translation>
        </message>
        <message id="home_offline_no_bank">
            <source>离线 · 尚未下载题库</source>
            <translation>离线 · 尚未下载题库</translation>
        </message>
        <message id="home_bank_downloading">
            <source>正在下载题库 %1%</source>
            <translation>正在下载题库 %1%</translation>
        </message>
        <message id="home_menu_bank_size">
            <source>题库缓存 %1</source>
            <translation>题库缓存 %1</translation>
        </message>
        <message id="home_bank_cleared">
            <source>题库缓存已清除</source>
            <translation>题库缓存已清除</translation>
        </message>
    </context>
</TS>
