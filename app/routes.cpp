/*
 * Turns requests to go somewhere into new pages handed to the navigator found from the caller's
 * widget. Plain routes push or replace and return at once, while the practice and exam routes are
 * coroutines that wait for their page to close. Pages that need the learner's lists get them from
 * the app root above the same widget. Where a needed navigator or list is looked up first and not
 * found, the route ends quietly without building its page.
 */
#include "routes.h"

#include "app.h"
#include "exam/exam_page.h"
#include "exam/exam_result_page.h"
#include "home/home_page.h"
#include "practice/practice_page.h"
#include "progress/progress_page.h"
#include "provider/config_provider.h"
#include "sign_in/login_page.h"
#include "sign_in/post_login_page.h"
#include "special_banks/question_type_page.h"
#include "special_banks/special_bank_page.h"
#include "special_banks/three_ability_page.h"
#include "traffic_signs/traffic_sign_page.h"
#include "utils/registry.h"
#include "widgets/navigator.h"

namespace routes {

namespace {
// The learner's lists of the app root that holds `context`.
StudyLists* studyListsOf(QWidget* context) {
    // The walk starts with the widget itself and follows its parents, so a widget that is not
    // under an app root gives null.
    for (QWidget* w = context; w; w = w->parentWidget())
        if (auto* root = qobject_cast<AppRoot*>(w))
            return root->studyLists();
    return nullptr;
}
} // namespace

QWidget* newLoginPage() {
    return new LoginPage();
}

QWidget* newPostLoginPage() {
    return new PostLoginPage();
}

void showLoginAlone(QWidget* context) {
    // The page is built only once a navigator is there to take it; built earlier, it would be left
    // without an owner.
    if (Navigator* nav = Navigator::of(context))
        nav->pushAndRemoveAll(newLoginPage(), Transition::standard);
}

void replaceWithPostLogin(QWidget* from) {
    if (Navigator* nav = Navigator::of(from))
        nav->replace(newPostLoginPage(), Transition::standard);
}

void replaceWithHome(QWidget* from) {
    StudyLists* lists = studyListsOf(from);
    if (Navigator* nav = Navigator::of(from); nav && lists)
        nav->replace(new HomePage(lists), Transition::instant);
}

void openStudyMode(QWidget* context, StudyMode mode) {
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return;
    // Stays empty when there is no config provider or no current vehicle type; the bank pages
    // still open and receive the empty value.
    std::optional<int> vehicleId;
    if (const auto* config = Registry::find<ConfigProvider>(); config && config->currentLicenseType())
        vehicleId = config->currentLicenseType()->id;
    switch (mode) {
    case StudyMode::fullScore:
        nav->push(new SpecialBankPage(SpecialBankConfig::fullScore(), vehicleId));
        break;
    case StudyMode::licenseRestore:
        nav->push(new SpecialBankPage(SpecialBankConfig::licenseRestore(), vehicleId));
        break;
    case StudyMode::threeAbility:
        nav->push(new ThreeAbilityPage(mode));
        break;
    }
}

void openQuestionTypes(QWidget* context, SubjectType subject) {
    if (Navigator* nav = Navigator::of(context))
        nav->push(new QuestionTypePage(std::move(subject)));
}

void openTrafficSigns(QWidget* context) {
    if (Navigator* nav = Navigator::of(context))
        nav->push(new TrafficSignPage());
}

// The parameters are taken by value so that they live in the coroutine while it waits. The
// question list is a shared pointer, so the caller and the page work on the same list.
QCoro::Task<void> openPractice(QWidget* context, StudySession session, SubjectType subject,
                               VehicleType vehicle, std::shared_ptr<QuestionList> questions, bool replace,
                               PracticeOptions options) {
    StudyLists* lists = studyListsOf(context);
    // Without the lists the task completes at once, which a caller cannot tell from a page that
    // was opened and closed.
    if (!lists)
        co_return;
    auto* page = new PracticePage(lists, session, std::move(subject), std::move(vehicle),
                                  std::move(questions), nullptr, nullptr, std::move(options));
    if (replace)
        co_await pushAndReplacePage(context, page);
    else
        co_await pushPage(context, page);
}

QCoro::Task<void> openExam(QWidget* context, SubjectType subject, VehicleType vehicle,
                           ExamSettingModel setting, QuestionList questions, bool replace) {
    StudyLists* lists = studyListsOf(context);
    if (!lists)
        co_return;
    // Unlike in practice, the page takes over the questions themselves, so the caller keeps no
    // link to the paper.
    auto* page =
        new ExamPage(lists, std::move(subject), std::move(vehicle), std::move(setting), std::move(questions));
    if (replace)
        co_await pushAndReplacePage(context, page);
    else
        co_await pushPage(context, page);
}

void replaceWithExamResult(QWidget* context, ExamOutcome outcome) {
    // Only a missing navigator stops this route; the lists are passed on as found, which may be
    // null.
    if (Navigator* nav = Navigator::of(context))
        nav->replace(new ExamResultPage(std::move(outcome), studyListsOf(context)), Transition::instant);
}

void openProgress(QWidget* context, SubjectType subject, VehicleType vehicle) {
    if (Navigator* nav = Navigator::of(context))
        nav->push(new ProgressPage(std::move(subject), std::move(vehicle)), Transition::standard);
}

} // namespace routes
