// Measures the practice page in a 1280 x 720 window on the offscreen platform:
//  1. opening: from building the page to its first question drawn, with 2,000 questions against 10;
//  2. the next question: the controller's step and the repaint, against a bare widget that sets the same
//     stem and four option texts on plain QLabels and repaints;
//  3. memory: the heap the open page holds with 2,000 questions over the one with 10 (the question list
//     itself is the caller's and exists before the page).
//  4. with API and TOKEN (bench/practice/run.sh starts a reference server with 2,000 questions of subject
//     1): sequential practice read page by page, opened at a resumed question 1,500 against question 1
//     (the pager's first page read plus the page drawn), and a step to the next question across a page
//     boundary (the next page read ahead, as a learner gives it time to arrive) against a step inside one.
// Prints medians and the ratios. Usage: bench_practice [ROUNDS [API TOKEN]]
#include "../page_stage.h"
#include "models/question_model.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "question_views/question_body_view.h"
#include "services/audio_player.h"
#include "services/net.h"
#include "services/question_pager.h"
#include "utils/app_settings.h"
#include "utils/fonts.h"
#include "utils/prefs.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

class SilentAudioPlayer : public AudioPlayer {
public:
    using AudioPlayer::AudioPlayer;
    void play(const QUrl&) override {}
    void stop() override {}
};

const char* const kPhrases[] = {
    "驾驶机动车在道路上行驶", "遇到前方路口交通阻塞时", "应当依次停在路口以外等候",
    "不得进入路口",           "在没有中心线的道路上",   "发现后车发出超车信号后",
    "如果条件许可",           "应当降低速度靠右让路",   "雨天路面湿滑",
    "制动距离会明显延长",     "应当适当降低车速",       "加大与前车的跟车距离"};

QString sentence(QRandomGenerator& rng, int parts) {
    QString s;
    for (int i = 0; i < parts; ++i) {
        if (i)
            s += QStringLiteral("，");
        s += QString::fromUtf8(kPhrases[rng.bounded(int(std::size(kPhrases)))]);
    }
    return s + QStringLiteral("。");
}

QuestionList makeQuestions(int count) {
    QRandomGenerator rng(20240607);
    QuestionList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        QuestionModel q;
        q.id = 1000 + i;
        q.type = QStringLiteral("1");
        q.kemu = QStringLiteral("1");
        q.question = sentence(rng, 3 + rng.bounded(3));
        q.a = sentence(rng, 1);
        q.b = sentence(rng, 1);
        q.c = sentence(rng, 1);
        q.d = sentence(rng, 1);
        q.right = QStringLiteral("A");
        q.explain = QStringLiteral("技巧：题中有“") + QString::fromUtf8(kPhrases[i % std::size(kPhrases)]) +
                    QStringLiteral("”，选A。");
        list << q;
    }
    return list;
}

size_t heapInUse() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// Pushes `page` and returns once its first question is drawn and the window repainted.
void showUntilDrawn(Stage& stage, PracticePage* page) {
    stage.navigator->push(page);
    bool drawn = false;
    // Disconnected before `drawn` goes out of scope: the page redraws its question again later.
    const QMetaObject::Connection watch =
        QObject::connect(page, &PracticePage::bodyRefreshed, page, [&drawn] { drawn = true; });
    while (!drawn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(watch);
    stage.window.repaint();
}

// Builds the page, waits until its first question is drawn, returns the milliseconds that took.
double openPage(Stage& stage, const std::shared_ptr<QuestionList>& questions, PracticePage** out = nullptr) {
    QElapsedTimer timer;
    timer.start();
    auto* page =
        new PracticePage(&stage.lists, StudySession::sequential, SubjectType{"1", QStringLiteral("科目一")},
                         VehicleType::defaultType(), questions, new SilentAudioPlayer);
    showUntilDrawn(stage, page);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (out)
        *out = page;
    return ms;
}

void closePage(Stage& stage) {
    stage.navigator->pop();
    settle();
}

// The peer: the same texts on plain labels.
struct BareQuestion : QWidget {
    QLabel* stem;
    QLabel* options[4];
    BareQuestion() {
        auto* column = new QVBoxLayout(this);
        stem = new QLabel(this);
        stem->setWordWrap(true);
        QFont f = font();
        f.setPixelSize(40);
        f.setBold(true);
        stem->setFont(f);
        column->addWidget(stem);
        f.setBold(false);
        for (QLabel*& label : options) {
            label = new QLabel(this);
            label->setWordWrap(true);
            label->setFont(f);
            column->addWidget(label);
        }
        column->addStretch(1);
    }
    void show(const QuestionModel& q, int number) {
        stem->setText(QString::number(number) + QLatin1Char('.') + q.question.value_or(QString()));
        options[0]->setText(QStringLiteral("A. ") + q.a.value_or(QString()));
        options[1]->setText(QStringLiteral("B. ") + q.b.value_or(QString()));
        options[2]->setText(QStringLiteral("C. ") + q.c.value_or(QString()));
        options[3]->setText(QStringLiteral("D. ") + q.d.value_or(QString()));
    }
};

const QuestionPageSource kSequential{SubjectType{"1", QStringLiteral("科目一")}, VehicleType::defaultType(),
                                     QStringLiteral("order"), std::nullopt};

// Opens 顺序练习 as home does, with the learner last at `index`: the pager reads the page holding it, the
// page is built and its question drawn. Returns the milliseconds.
double openPaged(Stage& stage, int index, PracticePage** out = nullptr) {
    Prefs::store().setValue(QuestionPager::progressKey(kSequential),
                            QString::fromUtf8(QJsonDocument(QJsonObject{{"index", index}}).toJson()));
    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<QuestionPager> pager = QCoro::waitFor(QuestionPager::open(kSequential));
    auto* page = new PracticePage(&stage.lists, StudySession::sequential, kSequential.subject,
                                  kSequential.vehicle, pager->questions(), new SilentAudioPlayer, nullptr,
                                  PracticeOptions{QString(), pager});
    showUntilDrawn(stage, page);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (out)
        *out = page;
    return ms;
}

// One step to the next question until it is drawn; microseconds.
double timedNext(Stage& stage, PracticePage* page) {
    PracticeController* controller = page->controller();
    const int target = controller->currentIndex() + 1;
    QElapsedTimer timer;
    timer.start();
    controller->handleNext();
    while (controller->currentIndex() != target || page->body()->content().number != target + 1)
        QCoreApplication::processEvents();
    stage.window.repaint();
    return timer.nsecsElapsed() / 1e3;
}

void benchPaged(Stage& stage, int rounds) {
    for (int i = 0; i < 2; ++i) { // warm up the server's page cache and ours
        openPaged(stage, 0);
        closePage(stage);
        openPaged(stage, 1499);
        closePage(stage);
    }
    std::vector<double> atFirst, atResumed;
    for (int i = 0; i < rounds; ++i) {
        atFirst.push_back(openPaged(stage, 0));
        closePage(stage);
        atResumed.push_back(openPaged(stage, 1499));
        closePage(stage);
    }
    const double firstMs = median(atFirst);
    const double resumedMs = median(atResumed);
    std::printf("paged 顺序练习 over %s: open at question 1 %.2f ms, at a resumed question 1,500 %.2f ms\n",
                "2,000 questions", firstMs, resumedMs);
    std::printf("resumed-open ratio vs question 1: %.2f (goal <= 1.3)\n", resumedMs / firstMs);

    std::vector<double> inside, across;
    for (int i = 0; i < rounds; ++i) {
        PracticePage* page = nullptr;
        openPaged(stage, 150, &page);
        page->controller()->setAutoNext(false);
        for (int k = 0; k < 8; ++k) {
            inside.push_back(timedNext(stage, page));
            settle();
        }
        // Near the end of the page the next one is read ahead while the learner reads.
        page->controller()->handleTapTargetIndex(QuestionPager::kPageSize - 1);
        while (!page->controller()->pager()->isLoaded(QuestionPager::kPageSize))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
        across.push_back(timedNext(stage, page));
        closePage(stage);
    }
    const double insideUs = median(inside);
    const double acrossUs = median(across);
    std::printf("next question: inside a page %.0f us, across a page boundary %.0f us\n", insideUs, acrossUs);
    std::printf("page-boundary ratio vs a step inside a page: %.2f (goal <= 3)\n", acrossUs / insideUs);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    preparePageBench();
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 25;

    Stage stage;
    auto many = std::make_shared<QuestionList>(makeQuestions(2000));
    auto few = std::make_shared<QuestionList>(makeQuestions(10));

    // 1. Opening.
    for (int i = 0; i < 3; ++i) { // warm up fonts and caches
        openPage(stage, many);
        closePage(stage);
        openPage(stage, few);
        closePage(stage);
    }
    std::vector<double> openMany, openFew;
    for (int i = 0; i < rounds; ++i) {
        openMany.push_back(openPage(stage, many));
        closePage(stage);
        openFew.push_back(openPage(stage, few));
        closePage(stage);
    }
    const double manyMs = median(openMany);
    const double fewMs = median(openFew);
    std::printf(
        "open to first question drawn: 2,000 questions %.2f ms, 10 questions %.2f ms (median of %d)\n",
        manyMs, fewMs, rounds);
    std::printf("open ratio vs the same page with 10 questions: %.2f (goal <= 1.3)\n", manyMs / fewMs);

    // 2. The next question.
    PracticePage* page = nullptr;
    openPage(stage, many, &page);
    PracticeController* controller = page->controller();
    controller->setAutoNext(false);
    bool refreshed = false;
    QObject::connect(page, &PracticePage::bodyRefreshed, page, [&refreshed] { refreshed = true; });
    const int steps = rounds * 8;
    const auto step = [&] {
        refreshed = false;
        controller->handleNext();
        while (!refreshed)
            QCoreApplication::processEvents();
        stage.window.repaint();
    };
    for (int i = 0; i < 20; ++i)
        step();
    std::vector<double> ours;
    QElapsedTimer timer;
    for (int i = 0; i < steps; ++i) {
        timer.start();
        step();
        ours.push_back(timer.nsecsElapsed() / 1e3);
        settle(); // the replaced option rows go now, outside the timing
    }
    closePage(stage);

    auto* bare = new BareQuestion;
    stage.navigator->push(bare);
    settle();
    std::vector<double> peer;
    int index = 0;
    const auto bareStep = [&] {
        index = (index + 1) % int(many->size());
        bare->show(many->at(index), index + 1);
        stage.window.repaint();
    };
    for (int i = 0; i < 20; ++i)
        bareStep();
    for (int i = 0; i < steps; ++i) {
        timer.start();
        bareStep();
        peer.push_back(timer.nsecsElapsed() / 1e3);
    }
    stage.navigator->pop();
    settle();
    const double oursUs = median(ours);
    const double peerUs = median(peer);
    std::printf("next question: practice page %.0f us, bare QLabel widget %.0f us (median of %d)\n", oursUs,
                peerUs, steps);
    std::printf("next-question ratio vs bare QLabel widget: %.2f (goal <= 3)\n", oursUs / peerUs);

    // 3. Memory of the open page.
    const auto growth = [&stage](const std::shared_ptr<QuestionList>& questions) {
        settle();
        const size_t before = heapInUse();
        openPage(stage, questions);
        settle();
        const size_t after = heapInUse();
        closePage(stage);
        return double(after) - double(before);
    };
    growth(many);
    growth(few);
    std::vector<double> manyBytes, fewBytes;
    for (int i = 0; i < 5; ++i) {
        manyBytes.push_back(growth(many));
        fewBytes.push_back(growth(few));
    }
    const double manyMb = median(manyBytes) / (1024.0 * 1024.0);
    const double fewMb = median(fewBytes) / (1024.0 * 1024.0);
    std::printf("heap of the open page: 2,000 questions %.2f MB, 10 questions %.2f MB\n", manyMb, fewMb);
    std::printf("memory growth vs the same page with 10 questions: %.2f MB, %.0f KB (goal <= 5 MB)\n",
                manyMb - fewMb + 0.0, (manyMb - fewMb) * 1024.0 + 0.0);

    // 4. Paged sequential practice against the reference server.
    if (argc > 3) {
        AppSettings::setServerBaseUrl(QString::fromLocal8Bit(argv[2]));
        Net::reset();
        Net::session().setToken(QString::fromLocal8Bit(argv[3]));
        benchPaged(stage, rounds);
    }
    return 0;
}
