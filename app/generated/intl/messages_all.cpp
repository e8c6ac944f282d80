// Message tables of the three locales, one row per key. Texts are plain (no placeholders).
#include "generated/intl/messages_all.h"

namespace {

struct Row {
    const char* key;
    const char* zhCN;
    const char* zhUG;
    const char* en;
};

// clang-format off
constexpr Row kRows[] = {
    {"appName", "汀禾学车", "Tolvirem", "ZAVEN驾考系统。。。"},
    {"category_bus", "客车", "ئاپتوبۇس", "客车"},
    {"category_bus_tip", "A1/A3/B1", "A1/A3/B1", "A1/A3/B1"},
    {"category_car", "小车", "پىكاپ", "小车"},
    {"category_car_tip", "C1/C2/C3", "C1/C2/C3", "C1/C2/C3"},
    {"category_motor", "摩托车", "موتوسىكلىت", "摩托车"},
    {"category_motor_tip", "D/E/F", "D/E/F", "D/E/F"},
    {"category_truck", "货车", "يۈك ئاپتوموبىلى", "货车"},
    {"category_truck_tip", "A2/B2", "A2/B2", "A2/B2"},
    {"cfg_audio", "开启语音朗读", "ئاۋازلىق ئۇقۇش", "开启语音朗读"},
    {"cfg_auto_next", "自动跳转下一题", "ئاپتۇماتىك ئاتلاش", "自动跳转下一题"},
    {"cfg_clear_cache", "清空学习记录", "خاتىرنى يۇيۇش", "清空学习记录"},
    {"cfg_font_size", "字体大小", "خەت چوڭلىقى", "字体大小"},
    {"cfg_show_answer", "显示答案", "جاۋابى كۆرۈنسۇن", "显示答案"},
    {"cfg_show_skill", "显示答题技巧", "سۇئال يەشمىسى كۆرۈنسۇن", "显示答题技巧"},
    {"choose_to_start", "开始练习", "مۇقۇملاش", "开始练习"},
    {"contact_us", "联系我们", "ئالاقىلشىڭ", "联系我们"},
    {"cuoti", "没有错题记录", "خاتا ئىشلىگەن سۇئال يوقكەن", "没有错题记录"},
    {"dialog_content_finish_exam", "确定结束考试吗？", "ئىمتاھاننى ئاخىرلاشتۇرامسىز ؟", "确定结束考试吗？"},
    {"dialog_content_wrong_more", "错题超过5题，考试不合格，继续答题吗？", "خاتا ئىشلىگىنىڭىز 5 دىن ئېشىپ كەتتى ، ئىمتاھاندىن ئۆتەلمىدىڭىز ، داۋاملىق ئىشلەمسىز ؟", "错题超过5题，考试不合格，继续答题吗？"},
    {"dialog_opt_cancel", "取消", "ئەمەلدىن قالدۇرۇش", "取消"},
    {"dialog_opt_continue", "继续考试", "داۋاملاشتۇرىمەن", "继续考试"},
    {"dialog_opt_finish", "结束考试", "ئاخىرلاشتۇرۇىمەن", "结束考试"},
    {"dialog_opt_upgrade", "更新", "يېڭىلاش", "更新"},
    {"dialog_title_choose_bank", "选择题库", "سۇئال تۈرىنى تاللاڭ", "选择题库"},
    {"dialog_title_choose_lan", "选择语言", "تىل تاللاڭ", "选择语言"},
    {"dialog_title_choose_vehicle", "请选择交通工具", "ئاپتوموبىل تۈرىنى تاللاڭ", "请选择交通工具"},
    {"dialog_title_tip", "提示", "ئەسكەرتىش", "提示"},
    {"exam_analysis", "解析", "يەشمىسى", "解析"},
    {"exam_btn_commit", "提交", "مۇقۇملاش", "提交"},
    {"exam_btn_next", "下一题", "كىيىنكى سۇئال", "下一题"},
    {"exam_btn_pre", "上一题", "ئالدىنقى سۇئال", "上一题"},
    {"exam_result_cost_time", "答题用时", "ئىمتاھانغا كەتكەن ۋاقىت", "答题用时"},
    {"exam_result_go_back", "返回首页", "باش بەتكە قايتىمەن", "返回首页"},
    {"exam_result_minute", "分钟", " مىنۇت", "分钟"},
    {"exam_result_not_uploaded", "成绩未上传，联网后自动上传", "نەتىجە يوللانمىدى، تورغا ئۇلانغاندا ئۆزلۈكىدىن يوللىنىدۇ", "成绩未上传，联网后自动上传"},
    {"exam_result_not_passed", "考试未通过", "ئىمتاھاندىن ئۆتەلمىدىڭىز ، تېخىمۇ تىرىشىڭ", "考试未通过"},
    {"exam_result_passed", "考试通过", "ئىمتاھاندىن ئۆتتىڭىز", "考试通过"},
    {"exam_result_restart", "重新考试", "قايتا ئىمتاھان بېرىمەن", "重新考试"},
    {"exam_result_score", "分", " نومۇر", "分"},
    {"exam_result_total_score", "试卷满分", "تۇلۇق نومۇر", "试卷满分"},
    {"exam_right_answer", "正确答案", "توغرا جاۋاب", "正确答案"},
    {"exam_simulated_desk_tip", "第01考台", "第01考台", "第01考台"},
    {"exam_simulated_left_time", "剩余时间", "قالغان ۋاقىت", "剩余时间"},
    {"exam_simulated_student_info", "考生信息", "ئىمتاھان بەرگۈچى", "考生信息"},
    {"exam_simulated_student_name", "姓名", "ئىسىمى", "姓名"},
    {"exam_simulated_student_sex", "性别", "جىنسى", "性别"},
    {"exam_simulated_student_subject", "科目", "تۈرى", "科目"},
    {"exam_simulated_student_type", "类型", "تۈرى", "类型"},
    {"exam_simulated_submit", "交卷", "ئاخىرلاشتۇرۇش", "交卷"},
    {"exam_simulated_tip_1", "操作提示", "ئەسكەرتىش", "操作提示"},
    {"exam_simulated_tip_2", "请在被选答案中选择你认为正确的答案", "توغرا دەپ ئويلىغان جاۋابىڭىزنى تاللاڭ", "请在被选答案中选择你认为正确的答案"},
    {"exam_simulated_title", "理论考核", "تەقلىدىي ئىمتاھان", "理论考核"},
    {"exam_simulated_title_statics", "统计", "ستاتىستىكا", "统计"},
    {"exam_your_answer", "你的答案", "جاۋابىڭىز ", "你的答案"},
    {"fetch_error", "请求失败", "مەغلۇپ بولدى", "请求失败"},
    {"go_exam", "去考试", "ئىمتاھان بېرەي", "去考试"},
    {"go_study", "去学习", "سۇئال ئىشلەي", "去学习"},
    {"info_collection", "我的收藏", "ساقلىغانلىرىم", "我的收藏"},
    {"info_loop_practice", "顺序练习", "تەرتىپلىك مەشىق", "循环练习"},
    {"info_simulated_exam", "模拟考试", "تەقلىدىي ئىمتاھان", "模拟考试"},
    {"info_wrong_question", "我的错题", "خاتالاشقىنىم", "我的错题"},
    {"latest_version", "当前已是最新版本", "ھازىرقى نەشىرى ئەڭ يېڭىكەن", "当前已是最新版本"},
    {"mark_skill", "图标技巧", "قاتناش بەلگىلىرى", "图标技巧"},
    {"more", "更多题型", "تېخىمۇ كۆپ", "更多题型"},
    {"page_back", "返回", "قايتىش", "返回"},
    {"progress_file_download", "文件下载中...", "يېڭى نەشىرى چۈشىۋاتىدۇ", "文件下载中..."},
    {"progress_file_transform", "文件传输中...", "يۈكلىنىۋاتىدۇ", "文件传输中..."},
    {"progress_file_unzip", "文件解压中...", "يېڭى نەشىرى قاچىلنىۋاتىدۇ", "文件解压中..."},
    {"qt_icon_techniques", "图表技巧", "قاتناش بەلگىلىرى", "图表技巧"},
    {"qt_more", "更多题型", "تېخىمۇ كۆپ", "更多题型"},
    {"qt_multiple_choice", "多选题", "كۆپ تاللاش سۇئالى", "多选题"},
    {"qt_pic", "图片题", "رەسىملىك سۇئال", "图片题"},
    {"qt_single_choice", "单选题", "تاق تاللاش سۇئالى", "单选题"},
    {"qt_true_or_false", "判断题", "ھۆكۈم قىلىش سۇئالى", "判断题"},
    {"question", "题", " سۇئال", "题"},
    {"question_bank_full", "完整题库", "بارلىق سۇئال", "完整题库"},
    {"question_bank_selected", "精选题库", "تاللانغان سۇئال", "精选题库"},
    {"question_cache_clear", "清空题库", "خاتىرنى يۇيۇش", "清空题库"},
    {"shoucang", "没有收藏记录", "ساقلانغان خاتىرە يوق", "没有收藏记录"},
    {"subject1", "科目一", "1 - تۈر", "科目1"},
    {"subject2", "科目二", "2 - تۈر", "科目2"},
    {"subject3", "科目三", "3 - تۈر", "科目3"},
    {"subject4", "科目四", "4 - تۈر", "科目4"},
    {"tip_mobile_version", "手机版", "يانفۇن نۇسخىسى", "移动端版本"},
    {"title_exam_page", "机动车驾驶员考试系统", "تەقلىدىي ئىمتاھان", "机动车驾驶员考试系统"},
    {"version_upgrade", "版本更新", "نەشىر يېڭىلاش", "版本更新"},
    {"random_practice", "随机练习", "تاللاش بىلەن مەشىق", "Random Practice"},
    {"must_practice", "必考题", "چوقۇم مەشىق", "Must Practice"},
    {"special_practice", "专项练习", "ئالاھىدە مەشىق", "Special Practice"},
    {"score_report", "成绩单", "نومۇر دوكلاتى", "Score Report"},
    // Study progress.
    {"leimu_1", "标志标线", "بەلگە ۋە سىزىقلار", "标志标线"},
    {"leimu_2", "速度距离", "سۈرئەت ۋە ئارىلىق", "速度距离"},
    {"leimu_3", "道路通行", "يول قاتنىشى", "道路通行"},
    {"leimu_4", "记分罚款", "نومۇر تۇتۇش ۋە جەرىمانە", "记分罚款"},
    {"leimu_5", "手势仪表", "قول ئىشارىسى ۋە ئەسۋابلار", "手势仪表"},
    {"leimu_6", "安全驾驶", "بىخەتەر ھەيدەش", "安全驾驶"},
    {"progress_title", "学习记录", "ئۆگىنىش خاتىرىسى", "学习记录"},
    {"progress_scores", "模拟考试成绩", "تەقلىدىي ئىمتاھان نەتىجىسى", "模拟考试成绩"},
    {"progress_no_exam", "先做一次模拟考试", "ئاۋۋال بىر قېتىم تەقلىدىي ئىمتاھان بېرىڭ", "先做一次模拟考试"},
    {"progress_recent_pass_rate", "最近10次通过率", "ئاخىرقى 10 قېتىملىق ئۆتۈش نىسبىتى", "最近10次通过率"},
    {"progress_categories", "分类正确率", "تۈرلەر بويىچە توغرىلىق نىسبىتى", "分类正确率"},
    {"progress_no_answers", "先做几道练习题", "ئاۋۋال بىر قانچە سۇئال ئىشلەڭ", "先做几道练习题"},
    {"progress_seen", "已练", "ئىشلەنگىنى", "已练"},
    {"progress_accuracy", "正确率", "توغرىلىق", "正确率"},
    {"progress_estimate", "预计考试得分", "مۆلچەرلەنگەن نومۇر", "预计考试得分"},
    {"progress_ready", "可以去考试了", "ئىمتاھانغا بارسىڭىز بولىدۇ", "可以去考试了"},
    {"progress_not_ready", "还需继续练习", "يەنە مەشىق قىلىش كېرەك", "还需继续练习"},
    {"progress_no_estimate", "做题或考试后可估计得分", "سۇئال ئىشلىگەندىن كېيىن نومۇر مۆلچەرلىنىدۇ", "做题或考试后可估计得分"},
    {"progress_pass_line", "及格线", "ئۆتۈش سىزىقى", "及格线"},
    {"wrong_review", "错题复习", "خاتا سۇئاللارنى تەكرارلاش", "错题复习"},
    {"home_review_button", "错题复习", "تەكرارلاش", "错题复习"},
    {"home_review_due", "今日待复习", "بۈگۈن تەكرارلايدىغىنى", "今日待复习"},
    {"home_wrong_book_empty", "错题本还是空的，练习中答错的题会自动收进来", "خاتا سۇئال دەپتىرى تېخى قۇرۇق، مەشىقتە خاتا ئىشلىگەن سۇئاللار ئۆزلۈكىدىن قوشۇلىدۇ", "错题本还是空的，练习中答错的题会自动收进来"},
    {"practice_confirm_answer", "确认答案", "جاۋابنى جەزملەش", "确认答案"},
    {"home_collection_empty", "还没有收藏题目，练习时点星标即可收藏", "تېخى ساقلىغان سۇئال يوق، مەشىق قىلغاندا يۇلتۇز بەلگىسىنى باسسىڭىز ساقلىنىدۇ", "还没有收藏题目，练习时点星标即可收藏"},
};
// clang-format on

MessageTable build(const char* Row::*column) {
    MessageTable table;
    for (const Row& row : kRows)
        table.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.*column));
    return table;
}

} // namespace

const QStringList& messageTableNames() {
    static const QStringList names{QStringLiteral("en"), QStringLiteral("zh_CN"), QStringLiteral("zh_UG")};
    return names;
}

const MessageTable* findExact(const QString& localeName) {
    static const MessageTable zhCN = build(&Row::zhCN);
    static const MessageTable zhUG = build(&Row::zhUG);
    static const MessageTable en = build(&Row::en);
    if (localeName == QLatin1String("zh_CN"))
        return &zhCN;
    if (localeName == QLatin1String("zh_UG"))
        return &zhUG;
    if (localeName == QLatin1String("en"))
        return &en;
    return nullptr;
}

QStringList messageKeys() {
    QStringList keys;
    for (const Row& row : kRows)
        keys << QString::fromUtf8(row.key);
    return keys;
}
