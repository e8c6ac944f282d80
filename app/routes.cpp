#include "routes.h"

#include "exam/exam_page.h"
#include "exam/exam_result_page.h"
#include "home/home_page.h"
#include "practice/practice_page.h"
#include "progress/progress_page.h"
#include "sign_in/login_page.h"
#include "sign_in/post_login_page.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

namespace routes {

QWidget* newLoginPage() {
    return new LoginPage();
}

QWidget* newPostLoginPage() {
    return new PostLoginPage();
}

void showLoginAlone(QWidget* context) {
    if (Navigator* nav = Navigator::of(context))
        nav->pushAndRemoveAll(newLoginPage(), Transition::standard);
}

void replaceWithPostLogin(QWidget* from) {
    if (Navigator* nav = Navigator::of(from))
        nav->replace(newPostLoginPage(), Transition::standard);
}

void replaceWithHome(QWidget* from) {
    if (Navigator* nav = Navigator::of(from))
        nav->replace(new HomePage(), Transition::instant);
}

namespace {
const QString kComingSoon = QStringLiteral("即将推出");
} // namespace

void openStudyMode(QWidget* context, StudyMode mode) {
    Q_UNUSED(mode);
    showToast(context, kComingSoon); // not built yet
}

void openQuestionTypes(QWidget* context, SubjectType subject) {
    Q_UNUSED(subject);
    showToast(context, kComingSoon); // not built yet
}

void openTrafficSigns(QWidget* context) {
    showToast(context, kComingSoon); // not built yet
}

QCoro::Task<void> openPractice(QWidget* context, int examFlag, SubjectType subject, ConfigItemModel vehicle,
                               std::shared_ptr<QuestionList> questions, bool replace) {
    auto* page = new PracticePage(examFlag, std::move(subject), std::move(vehicle), std::move(questions));
    if (replace)
        co_await pushAndReplacePage(context, page);
    else
        co_await pushPage(context, page);
}

QCoro::Task<void> openExam(QWidget* context, SubjectType subject, ConfigItemModel vehicle,
                           ExamSettingModel setting, QuestionList questions, bool replace) {
    auto* page =
        new ExamPage(std::move(subject), std::move(vehicle), std::move(setting), std::move(questions));
    if (replace)
        co_await pushAndReplacePage(context, page);
    else
        co_await pushPage(context, page);
}

void replaceWithExamResult(QWidget* context, ExamOutcome outcome) {
    if (Navigator* nav = Navigator::of(context))
        nav->replace(new ExamResultPage(std::move(outcome)), Transition::instant);
}

void openProgress(QWidget* context, SubjectType subject, ConfigItemModel vehicle) {
    if (Navigator* nav = Navigator::of(context))
        nav->push(new ProgressPage(std::move(subject), std::move(vehicle)), Transition::standard);
}

} // namespace routes
