// The page base on screen: the blank first frame, the factor it sets, keeps, sets again on return and
// puts back when it goes.
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/scaled_page.h"

#include <QLabel>
#include <QTest>

namespace {

class TestPage : public ScaledPage {
public:
    TestPage(Rules rules, QWidget* content) : ScaledPage(std::move(rules)) {
        if (content)
            setDelayedContent(content);
    }
    int layouts = 0;
    int readies = 0;

protected:
    void applyScale() override { ++layouts; }
    void onScaleReady() override {
        ++readies;
        applyScale();
    }
};

} // namespace

class ScaledPageTest : public QObject {
    Q_OBJECT

private slots:
    void init() { setGlobalScale(1.0); }

    void firstFrameIsBlankThenThePageAtItsFactor() {
        auto* content = new QLabel(QStringLiteral("页面"));
        content->setAutoFillBackground(true);
        content->setStyleSheet(QStringLiteral("background: red"));
        TestPage page(ScaledPage::Rules::fixed(2.0), content);
        page.resize(200, 100);

        const QImage first = page.grab().toImage(); // the first frame
        QCOMPARE(first.pixelColor(100, 50), QColor(Qt::white));
        QVERIFY(!page.isReady());
        QCOMPARE(globalScale(), 1.0);

        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(page.isReady(), 2000);
        QCOMPARE(globalScale(), 2.0);
        QVERIFY(content->isVisible());
        QCOMPARE(content->geometry(), page.rect());
        QCOMPARE(page.grab().toImage().pixelColor(100, 50), QColor(Qt::red));
        QTRY_VERIFY(page.layouts >= 1);
        const int layouts = page.layouts;
        QTest::qWait(20);
        QCOMPARE(globalScale(), 2.0); // later frames do not set it again
        QCOMPARE(page.layouts, layouts);
    }

    void pageGoneBeforeItsFirstFrameSetsNothing() {
        auto* page = new TestPage(ScaledPage::Rules::fixed(2.5), new QWidget);
        page->grab();
        delete page;
        QTest::qWait(20);
        QCOMPARE(globalScale(), 1.0);
    }

    // Fixed factor over the navigator: set on the first frame, again on return, back when it goes.
    void factorIsKeptAndPutBack() {
        Navigator nav;
        Navigator::setRoot(&nav);
        nav.resize(400, 300);
        nav.push(new QWidget); // the page under them all
        nav.show();
        setGlobalScale(0.8);
        auto* page = new TestPage(ScaledPage::Rules::fixed(2.0), new QWidget);
        nav.push(page);
        QTRY_VERIFY(page->isReady());
        QCOMPARE(globalScale(), 2.0);
        QCOMPARE(page->savedScale(), 0.8);

        // A page on top sets another factor; the return sets this page's again.
        auto* top = new TestPage(ScaledPage::Rules::fixed(1.5), new QWidget);
        nav.push(top);
        QTRY_VERIFY(top->isReady());
        QCOMPARE(globalScale(), 1.5);
        top->leave();
        QCOMPARE(globalScale(), 2.0);

        page->leave();
        QVERIFY(page->isScaleRestored());
        QCOMPARE(globalScale(), 0.8);
        Navigator::setRoot(nullptr);
    }
};

QTEST_MAIN(ScaledPageTest)
#include "scaled_page_test.moc"
