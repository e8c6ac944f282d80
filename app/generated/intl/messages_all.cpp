// The message tables of the three locales. The Chinese and Uyghur texts live in the translation
// catalogues (translations/*.ts); each row names its key there (with the Chinese source text) and carries
// the English text, which has no catalogue of its own. Texts are plain (no placeholders).
#include "generated/intl/messages_all.h"

#include "generated/intl/catalogue.h"

namespace {

struct Row {
    const char* key;
    const char* en;
};

// clang-format off
constexpr Row kRows[] = {
    //% "汀禾学车"
    {QT_TRID_NOOP("appName"), "ZAVEN驾考系统。。。"},
    //% "客车"
    {QT_TRID_NOOP("category_bus"), "客车"},
    //% "A1/A3/B1"
    {QT_TRID_NOOP("category_bus_tip"), "A1/A3/B1"},
    //% "小车"
    {QT_TRID_NOOP("category_car"), "小车"},
    //% "C1/C2/C3"
    {QT_TRID_NOOP("category_car_tip"), "C1/C2/C3"},
    //% "摩托车"
    {QT_TRID_NOOP("category_motor"), "摩托车"},
    //% "D/E/F"
    {QT_TRID_NOOP("category_motor_tip"), "D/E/F"},
    //% "货车"
    {QT_TRID_NOOP("category_truck"), "货车"},
    //% "A2/B2"
    {QT_TRID_NOOP("category_truck_tip"), "A2/B2"},
    //% "开启语音朗读"
    {QT_TRID_NOOP("cfg_audio"), "开启语音朗读"},
    //% "自动跳转下一题"
    {QT_TRID_NOOP("cfg_auto_next"), "自动跳转下一题"},
    //% "清空学习记录"
    {QT_TRID_NOOP("cfg_clear_cache"), "清空学习记录"},
    //% "字体大小"
    {QT_TRID_NOOP("cfg_font_size"), "字体大小"},
    //% "显示答案"
    {QT_TRID_NOOP("cfg_show_answer"), "显示答案"},
    //% "显示答题技巧"
    {QT_TRID_NOOP("cfg_show_skill"), "显示答题技巧"},
    //% "开始练习"
    {QT_TRID_NOOP("choose_to_start"), "开始练习"},
    //% "联系我们"
    {QT_TRID_NOOP("contact_us"), "联系我们"},
    //% "没有错题记录"
    {QT_TRID_NOOP("cuoti"), "没有错题记录"},
    //% "确定结束考试吗？"
    {QT_TRID_NOOP("dialog_content_finish_exam"), "确定结束考试吗？"},
    //% "错题超过5题，考试不合格，继续答题吗？"
    {QT_TRID_NOOP("dialog_content_wrong_more"), "错题超过5题，考试不合格，继续答题吗？"},
    //% "取消"
    {QT_TRID_NOOP("dialog_opt_cancel"), "取消"},
    //% "继续考试"
    {QT_TRID_NOOP("dialog_opt_continue"), "继续考试"},
    //% "结束考试"
    {QT_TRID_NOOP("dialog_opt_finish"), "结束考试"},
    //% "更新"
    {QT_TRID_NOOP("dialog_opt_upgrade"), "更新"},
    //% "选择题库"
    {QT_TRID_NOOP("dialog_title_choose_bank"), "选择题库"},
    //% "选择语言"
    {QT_TRID_NOOP("dialog_title_choose_lan"), "选择语言"},
    //% "请选择交通工具"
    {QT_TRID_NOOP("dialog_title_choose_vehicle"), "请选择交通工具"},
    //% "提示"
    {QT_TRID_NOOP("dialog_title_tip"), "提示"},
    //% "解析"
    {QT_TRID_NOOP("exam_analysis"), "解析"},
    //% "提交"
    {QT_TRID_NOOP("exam_btn_commit"), "提交"},
    //% "下一题"
    {QT_TRID_NOOP("exam_btn_next"), "下一题"},
    //% "上一题"
    {QT_TRID_NOOP("exam_btn_pre"), "上一题"},
    //% "答题用时"
    {QT_TRID_NOOP("exam_result_cost_time"), "答题用时"},
    //% "返回首页"
    {QT_TRID_NOOP("exam_result_go_back"), "返回首页"},
    //% "分钟"
    {QT_TRID_NOOP("exam_result_minute"), "分钟"},
    //% "成绩未上传，联网后自动上传"
    {QT_TRID_NOOP("exam_result_not_uploaded"), "成绩未上传，联网后自动上传"},
    //% "考试未通过"
    {QT_TRID_NOOP("exam_result_not_passed"), "考试未通过"},
    //% "考试通过"
    {QT_TRID_NOOP("exam_result_passed"), "考试通过"},
    //% "重新考试"
    {QT_TRID_NOOP("exam_result_restart"), "重新考试"},
    //% "分"
    {QT_TRID_NOOP("exam_result_score"), "分"},
    //% "试卷满分"
    {QT_TRID_NOOP("exam_result_total_score"), "试卷满分"},
    //% "正确答案"
    {QT_TRID_NOOP("exam_right_answer"), "正确答案"},
    //% "第01考台"
    {QT_TRID_NOOP("exam_simulated_desk_tip"), "第01考台"},
    //% "剩余时间"
    {QT_TRID_NOOP("exam_simulated_left_time"), "剩余时间"},
    //% "考生信息"
    {QT_TRID_NOOP("exam_simulated_student_info"), "考生信息"},
    //% "姓名"
    {QT_TRID_NOOP("exam_simulated_student_name"), "姓名"},
    //% "性别"
    {QT_TRID_NOOP("exam_simulated_student_sex"), "性别"},
    //% "科目"
    {QT_TRID_NOOP("exam_simulated_student_subject"), "科目"},
    //% "类型"
    {QT_TRID_NOOP("exam_simulated_student_type"), "类型"},
    //% "交卷"
    {QT_TRID_NOOP("exam_simulated_submit"), "交卷"},
    //% "操作提示"
    {QT_TRID_NOOP("exam_simulated_tip_1"), "操作提示"},
    //% "请在被选答案中选择你认为正确的答案"
    {QT_TRID_NOOP("exam_simulated_tip_2"), "请在被选答案中选择你认为正确的答案"},
    //% "理论考核"
    {QT_TRID_NOOP("exam_simulated_title"), "理论考核"},
    //% "统计"
    {QT_TRID_NOOP("exam_simulated_title_statics"), "统计"},
    //% "你的答案"
    {QT_TRID_NOOP("exam_your_answer"), "你的答案"},
    //% "请求失败"
    {QT_TRID_NOOP("fetch_error"), "请求失败"},
    //% "去考试"
    {QT_TRID_NOOP("go_exam"), "去考试"},
    //% "去学习"
    {QT_TRID_NOOP("go_study"), "去学习"},
    //% "我的收藏"
    {QT_TRID_NOOP("info_collection"), "我的收藏"},
    //% "顺序练习"
    {QT_TRID_NOOP("info_loop_practice"), "循环练习"},
    //% "模拟考试"
    {QT_TRID_NOOP("info_simulated_exam"), "模拟考试"},
    //% "我的错题"
    {QT_TRID_NOOP("info_wrong_question"), "我的错题"},
    //% "当前已是最新版本"
    {QT_TRID_NOOP("latest_version"), "当前已是最新版本"},
    //% "图标技巧"
    {QT_TRID_NOOP("mark_skill"), "图标技巧"},
    //% "更多题型"
    {QT_TRID_NOOP("more"), "更多题型"},
    //% "返回"
    {QT_TRID_NOOP("page_back"), "返回"},
    //% "文件下载中..."
    {QT_TRID_NOOP("progress_file_download"), "文件下载中..."},
    //% "文件传输中..."
    {QT_TRID_NOOP("progress_file_transform"), "文件传输中..."},
    //% "文件解压中..."
    {QT_TRID_NOOP("progress_file_unzip"), "文件解压中..."},
    //% "图表技巧"
    {QT_TRID_NOOP("qt_icon_techniques"), "图表技巧"},
    //% "更多题型"
    {QT_TRID_NOOP("qt_more"), "更多题型"},
    //% "多选题"
    {QT_TRID_NOOP("qt_multiple_choice"), "多选题"},
    //% "图片题"
    {QT_TRID_NOOP("qt_pic"), "图片题"},
    //% "单选题"
    {QT_TRID_NOOP("qt_single_choice"), "单选题"},
    //% "判断题"
    {QT_TRID_NOOP("qt_true_or_false"), "判断题"},
    //% "题"
    {QT_TRID_NOOP("question"), "题"},
    //% "完整题库"
    {QT_TRID_NOOP("question_bank_full"), "完整题库"},
    //% "精选题库"
    {QT_TRID_NOOP("question_bank_selected"), "精选题库"},
    //% "清空题库"
    {QT_TRID_NOOP("question_cache_clear"), "清空题库"},
    //% "没有收藏记录"
    {QT_TRID_NOOP("shoucang"), "没有收藏记录"},
    //% "科目一"
    {QT_TRID_NOOP("subject1"), "科目1"},
    //% "科目二"
    {QT_TRID_NOOP("subject2"), "科目2"},
    //% "科目三"
    {QT_TRID_NOOP("subject3"), "科目3"},
    //% "科目四"
    {QT_TRID_NOOP("subject4"), "科目4"},
    //% "手机版"
    {QT_TRID_NOOP("tip_mobile_version"), "移动端版本"},
    //% "机动车驾驶员考试系统"
    {QT_TRID_NOOP("title_exam_page"), "机动车驾驶员考试系统"},
    //% "版本更新"
    {QT_TRID_NOOP("version_upgrade"), "版本更新"},
    //% "随机练习"
    {QT_TRID_NOOP("random_practice"), "Random Practice"},
    //% "必考题"
    {QT_TRID_NOOP("must_practice"), "Must Practice"},
    //% "专项练习"
    {QT_TRID_NOOP("special_practice"), "Special Practice"},
    //% "成绩单"
    {QT_TRID_NOOP("score_report"), "Score Report"},
    //% "标志标线"
    {QT_TRID_NOOP("leimu_1"), "标志标线"},
    //% "速度距离"
    {QT_TRID_NOOP("leimu_2"), "速度距离"},
    //% "道路通行"
    {QT_TRID_NOOP("leimu_3"), "道路通行"},
    //% "记分罚款"
    {QT_TRID_NOOP("leimu_4"), "记分罚款"},
    //% "手势仪表"
    {QT_TRID_NOOP("leimu_5"), "手势仪表"},
    //% "安全驾驶"
    {QT_TRID_NOOP("leimu_6"), "安全驾驶"},
    //% "学习记录"
    {QT_TRID_NOOP("progress_title"), "学习记录"},
    //% "模拟考试成绩"
    {QT_TRID_NOOP("progress_scores"), "模拟考试成绩"},
    //% "先做一次模拟考试"
    {QT_TRID_NOOP("progress_no_exam"), "先做一次模拟考试"},
    //% "最近10次通过率"
    {QT_TRID_NOOP("progress_recent_pass_rate"), "最近10次通过率"},
    //% "分类正确率"
    {QT_TRID_NOOP("progress_categories"), "分类正确率"},
    //% "先做几道练习题"
    {QT_TRID_NOOP("progress_no_answers"), "先做几道练习题"},
    //% "已练"
    {QT_TRID_NOOP("progress_seen"), "已练"},
    //% "正确率"
    {QT_TRID_NOOP("progress_accuracy"), "正确率"},
    //% "预计考试得分"
    {QT_TRID_NOOP("progress_estimate"), "预计考试得分"},
    //% "可以去考试了"
    {QT_TRID_NOOP("progress_ready"), "可以去考试了"},
    //% "还需继续练习"
    {QT_TRID_NOOP("progress_not_ready"), "还需继续练习"},
    //% "做题或考试后可估计得分"
    {QT_TRID_NOOP("progress_no_estimate"), "做题或考试后可估计得分"},
    //% "及格线"
    {QT_TRID_NOOP("progress_pass_line"), "及格线"},
    //% "错题复习"
    {QT_TRID_NOOP("wrong_review"), "错题复习"},
    //% "错题复习"
    {QT_TRID_NOOP("home_review_button"), "错题复习"},
    //% "今日待复习"
    {QT_TRID_NOOP("home_review_due"), "今日待复习"},
    //% "错题本还是空的，练习中答错的题会自动收进来"
    {QT_TRID_NOOP("home_wrong_book_empty"), "错题本还是空的，练习中答错的题会自动收进来"},
    //% "确认答案"
    {QT_TRID_NOOP("practice_confirm_answer"), "确认答案"},
    //% "还没有收藏题目，练习时点星标即可收藏"
    {QT_TRID_NOOP("home_collection_empty"), "还没有收藏题目，练习时点星标即可收藏"},
};
// clang-format on

MessageTable fromCatalogue(const QString& localeName) {
    MessageTable table;
    for (const Row& row : kRows)
        table.insert(QString::fromUtf8(row.key), catalogue::text(localeName, row.key));
    return table;
}

MessageTable english() {
    MessageTable table;
    for (const Row& row : kRows)
        table.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.en));
    return table;
}

} // namespace

const QStringList& messageTableNames() {
    static const QStringList names{QStringLiteral("en"), QStringLiteral("zh_CN"), QStringLiteral("zh_UG")};
    return names;
}

const MessageTable* findExact(const QString& localeName) {
    static const MessageTable zhCN = fromCatalogue(QStringLiteral("zh_CN"));
    static const MessageTable zhUG = fromCatalogue(QStringLiteral("zh_UG"));
    static const MessageTable en = english();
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
