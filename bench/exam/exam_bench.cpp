// Measures the mock exam page in a 1280 x 720 window on the offscreen platform:
//  1. a countdown tick: which widgets repaint (goal: the time label alone, at most 2 widgets, never a
//     grid cell or the question panel);
//  2. answering a question and judging it with "下一题": the grid cells that repaint (goal: at most 2,
//     the judged and the new current one) and the answer row;
//  3. opening: from building the page to its first question drawn, a 100-question exam page against the
//     practice page with the same questions (goal: ratio <= 1.5).
// Prints the counts and the ratio. Usage: bench_exam [ROUNDS]
#include "../page_stage.h"
#include "exam/exam_candidate_panel.h"
#include "exam/exam_controller.h"
#include "exam/exam_page.h"
#include "exam/exam_question_grid.h"
#include "exam/exam_question_section.h"
#include "practice/practice_page.h"
#include "services/audio_player.h"
#include "utils/app_settings.h"
#include "utils/fonts.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class SilentAudioPlayer : public AudioPlayer {
public:
    using AudioPlayer::AudioPlayer;
    void play(const QUrl&) override {}
    void stop() override {}
};

const char* const kTopics[] = {"夜间在没有路灯的道路上行驶", "雨天通过积水路段",     "在高速公路上发生故障",
                               "驾驶机动车通过铁路道口",     "遇到前方路口交通阻塞", "进入环形路口"};

// A car's subject-1 paper: 40 true/false, then 60 single choice; every right answer is A.
QuestionList makePaper() {
    QuestionList list;
    for (int i = 0; i < 100; ++i) {
        QuestionModel q;
        q.id = 5000 + i;
        q.kemu = QStringLiteral("1");
        q.right = QStringLiteral("A");
        const QString topic = QString::fromUtf8(kTopics[i % int(std::size(kTopics))]);
        if (i < 40) {
            q.type = QStringLiteral("2");
            q.question = topic + QStringLiteral("时，应当降低车速，谨慎驾驶。");
        } else {
            q.type = QStringLiteral("1");
            q.question = topic + QStringLiteral("时，下列哪种做法是正确的？");
            q.a = QStringLiteral("减速慢行，注意观察");
            q.b = QStringLiteral("加速尽快通过");
            q.c = QStringLiteral("鸣喇叭催促前车");
            q.d = QStringLiteral("紧跟前车行驶");
        }
        q.explain = QStringLiteral("题中有“谨慎”。");
        list << q;
    }
    return list;
}

ExamSettingModel setting() {
    ExamSettingModel s;
    s.id = 1;
    s.kemu = QStringLiteral("1");
    s.examMinutes = 45;
    s.passScore = 90;
    s.trueFalsePoints = 1;
    s.singleChoicePoints = 1;
    return s;
}

// Paint events per widget while it is installed on the application.
class PaintCounter : public QObject {
public:
    QHash<QWidget*, int> counts;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++counts[static_cast<QWidget*>(watched)];
        return false;
    }
    int widgets() const { return int(counts.size()); }
    int events() const {
        int n = 0;
        for (int c : counts)
            n += c;
        return n;
    }
    template <typename Pred> int widgetsWhere(Pred pred) const {
        int n = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            n += pred(it.key()) ? 1 : 0;
        return n;
    }
};

bool inside(const QWidget* w, const QWidget* area) {
    return w == area || area->isAncestorOf(w);
}

double openExam(Stage& stage, QuestionList questions, ExamPage** out = nullptr) {
    QElapsedTimer timer;
    timer.start();
    auto* page =
        new ExamPage(&stage.lists, SubjectType{"1", QStringLiteral("科目一")}, VehicleType::defaultType(),
                     setting(), std::move(questions), new SilentAudioPlayer);
    stage.navigator->push(page);
    bool drawn = false;
    // Disconnected before `drawn` goes out of scope: the page redraws its question again later.
    const QMetaObject::Connection watch =
        QObject::connect(page, &ExamPage::questionShown, page, [&drawn] { drawn = true; });
    while (!drawn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(watch);
    stage.window.repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (out)
        *out = page;
    return ms;
}

double openPractice(Stage& stage, const std::shared_ptr<QuestionList>& questions) {
    QElapsedTimer timer;
    timer.start();
    auto* page =
        new PracticePage(&stage.lists, StudySession::mockExam, SubjectType{"1", QStringLiteral("科目一")},
                         VehicleType::defaultType(), questions, new SilentAudioPlayer);
    stage.navigator->push(page);
    bool drawn = false;
    const QMetaObject::Connection watch =
        QObject::connect(page, &PracticePage::bodyRefreshed, page, [&drawn] { drawn = true; });
    while (!drawn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(watch);
    stage.window.repaint();
    return timer.nsecsElapsed() / 1e6;
}

void closePage(Stage& stage) {
    stage.navigator->pop();
    settle();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    preparePageBench();
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 25;
    const QuestionList paper = makePaper();
    Stage stage;

    // 1. Countdown ticks.
    ExamPage* page = nullptr;
    openExam(stage, paper, &page);
    ExamController* controller = page->controller();
    settle();
    PaintCounter counter;
    app.installEventFilter(&counter);
    std::vector<double> tickWidgets, tickEvents;
    int tickCells = 0;
    int tickPanel = 0;
    QSet<QString> tickNames;
    for (int i = 0; i < rounds; ++i) {
        counter.counts.clear();
        controller->tick();
        settle();
        tickWidgets.push_back(counter.widgets());
        tickEvents.push_back(counter.events());
        tickCells +=
            counter.widgetsWhere([](QWidget* w) { return qobject_cast<ExamGridCell*>(w) != nullptr; });
        tickPanel += counter.widgetsWhere([page](QWidget* w) { return inside(w, page->questionPanel()); });
        for (auto it = counter.counts.cbegin(); it != counter.counts.cend(); ++it)
            tickNames << (it.key()->objectName().isEmpty()
                              ? QString::fromLatin1(it.key()->metaObject()->className())
                              : it.key()->objectName());
    }
    std::printf(
        "countdown tick: %.0f widget(s), %.0f paint event(s) per tick (max %.0f widgets; median of %d): %s\n",
        median(tickWidgets), median(tickEvents), *std::max_element(tickWidgets.begin(), tickWidgets.end()),
        rounds, qPrintable(QStringList(tickNames.cbegin(), tickNames.cend()).join(QStringLiteral(", "))));
    std::printf("countdown tick: grid cells repainted %d, question panel widgets repainted %d over %d ticks "
                "(goal: <= 2 widgets, 0 and 0)\n",
                tickCells, tickPanel, rounds);

    // 2. Answering and judging a question (single choice after single choice, right answers: no dialog).
    controller->handleTapTargetIndex(40);
    settle();
    std::vector<double> answerCells, answerRow, judgeCells, judgeRow, judgeAll;
    for (int i = 0; i < rounds && 41 + i < 100; ++i) {
        counter.counts.clear();
        controller->handleAnswer(QStringLiteral("A"));
        settle();
        answerCells.push_back(
            counter.widgetsWhere([](QWidget* w) { return qobject_cast<ExamGridCell*>(w) != nullptr; }));
        answerRow.push_back(
            counter.widgetsWhere([page](QWidget* w) { return inside(w, page->answerRow()); }));
        counter.counts.clear();
        controller->handleNext();
        settle();
        judgeCells.push_back(
            counter.widgetsWhere([](QWidget* w) { return qobject_cast<ExamGridCell*>(w) != nullptr; }));
        judgeRow.push_back(counter.widgetsWhere([page](QWidget* w) { return inside(w, page->answerRow()); }));
        judgeAll.push_back(counter.widgets());
    }
    app.removeEventFilter(&counter);
    std::printf("answer (tap A): grid cells repainted %.0f (max %.0f), answer row widgets %.0f\n",
                median(answerCells), *std::max_element(answerCells.begin(), answerCells.end()),
                median(answerRow));
    std::printf("judge (下一题, on to the next question): grid cells repainted %.0f (max %.0f), answer row "
                "widgets %.0f, all widgets %.0f (goal: <= 2 cells)\n",
                median(judgeCells), *std::max_element(judgeCells.begin(), judgeCells.end()), median(judgeRow),
                median(judgeAll));
    closePage(stage);

    // 3. Opening.
    auto shared = std::make_shared<QuestionList>(paper);
    for (int i = 0; i < 3; ++i) { // warm up fonts and caches
        openExam(stage, paper);
        closePage(stage);
        openPractice(stage, shared);
        closePage(stage);
    }
    std::vector<double> exam, practice;
    for (int i = 0; i < rounds; ++i) {
        QuestionList copy = paper; // the caller's list, made before the page (as the exam starter does)
        exam.push_back(openExam(stage, std::move(copy)));
        closePage(stage);
        practice.push_back(openPractice(stage, shared));
        closePage(stage);
    }
    const double examMs = median(exam);
    const double practiceMs = median(practice);
    std::printf(
        "open to first question drawn, 100 questions: exam page %.2f ms, practice page %.2f ms (median of "
        "%d)\n",
        examMs, practiceMs, rounds);
    std::printf("open ratio exam vs practice: %.2f (goal <= 1.5)\n", examMs / practiceMs);
    // The fastest of each: less sensitive to a machine shared with other work.
    const double examMin = *std::min_element(exam.begin(), exam.end());
    const double practiceMin = *std::min_element(practice.begin(), practice.end());
    std::printf("open, fastest of %d: exam page %.2f ms, practice page %.2f ms, ratio %.2f\n", rounds,
                examMin, practiceMin, examMin / practiceMin);
    return 0;
}
