// The traffic-sign browser driven through its widgets in an app window against an in-process server:
// the two requests, the sidebar and the grid, empty and failed loads, the detail dialog (arrows at the
// ends, a single sign, code and description, keys, Escape and a click beside it, clamped to the window),
// the page factor and the keyboard.
#include "http_fixture.h"
#include "page_test_base.h"
#include "special_pages_data.h"
#include "test_env.h"

#include "app.h"
#include "question_views/page_title_bar.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "services/image_loader.h"
#include "services/media_url.h"
#include "services/net.h"
#include "traffic_signs/sign_detail_dialog.h"
#include "traffic_signs/sign_picture.h"
#include "traffic_signs/traffic_sign_page.h"
#include "utils/logger_util.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace special_pages_data;

// initPage() sets up a server, an app window and a page standing for home; a test then calls
// open() and works on `page`. Anything a test changes in the server's answers has to be changed
// before open(), because opening the page sends the requests.
class TrafficSignPageTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;
    // What the server answers with. Tests overwrite its lists or its status to provoke odd and
    // failed loads.
    std::shared_ptr<SignBank> bank;
    QWidget* home = nullptr;
    // A QPointer, so it turns null by itself when the page is destroyed after being closed.
    QPointer<TrafficSignPage> page;

    // Goes through the route, as the app does, and returns once loading has ended. A failed load
    // ends it too, so the tests for failures use this as well.
    void open() {
        routes::openTrafficSigns(home);
        page = qobject_cast<TrafficSignPage*>(currentPage());
        QVERIFY(page);
        QTRY_VERIFY(page->isReady() && !page->isLoading());
    }
    // Takes the position in the grid of the chosen category, from 0, so 0 shows as "1 / 5". An
    // earlier dialog has to be gone before the next call, since findChild() could return the old
    // one; the tests therefore wait until no DialogLayer is left.
    SignDetailDialog* openDetail(int index) {
        page->openDetail(index);
        SignDetailDialog* dialog = nullptr;
        // Runs the event loop in steps of 10 ms, for about a second at most. If no dialog turns
        // up, null is returned and the caller has to deal with it.
        for (int i = 0; i < 100 && !dialog; ++i) {
            QTest::qWait(10);
            dialog = app->findChild<SignDetailDialog*>();
        }
        // Lets the opening transition finish, so that positions are read and clicks are sent when
        // the dialog is in its final place.
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        return dialog;
    }
    // Sizes the window and the app inside it alike, then runs the event loop briefly so that the
    // layouts catch up before anything is measured.
    void resizeWindow(QSize size) {
        window->resize(size);
        app->resize(size);
        QTest::qWait(50);
    }
    // The names in grid order, so that a comparison checks the order as well as the selection.
    QStringList shownNames() const {
        QStringList names;
        for (const TrafficSign& sign : page->shownSigns())
            names << sign.name;
        return names;
    }

    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        // Pictures kept from an earlier run would be found without asking the server, and the load
        // states checked below would no longer depend on its answers.
        QDir(mediaCacheFolder()).removeRecursively();
        useToken(QStringLiteral("tok"));
    }

    // A blank page stands for home, at the home screen's factor.
    void initPage() override {
        // The server comes first: its address goes into the sign data and into the client's
        // settings on the next two lines.
        server = std::make_unique<HttpFixture>();
        bank = serveSigns(*server, server->baseUrl());
        useServer(server->baseUrl());
        openApp();
        QApplication::setActiveWindow(window.get());
        // Key presses and QApplication::focusWidget() depend on an active window, so the keyboard
        // checks would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        home = new QWidget;
        app->navigator()->push(home);
        // Differs from the sign page's own factor of 3, so pageFactor() can tell the saved value
        // from the page's.
        setGlobalScale(0.8);
    }

    // A new server is made by initPage(), so requests recorded in one test are not counted in
    // another.
    void cleanupPage() override { server.reset(); }

private slots:
    // Symbols are held as int and cast on both sides of the comparison, so the column needs no
    // type of its own.
    void marks_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("symbol");
        QTest::addColumn<QColor>("color");
        QTest::newRow("1") << 1 << int(Symbol::warning) << QColor(0xFF, 0x98, 0x00);
        QTest::newRow("2") << 2 << int(Symbol::noEntry) << QColor(0xE5, 0x39, 0x35);
        QTest::newRow("3") << 3 << int(Symbol::infoSign) << QColor(0x1E, 0x88, 0xE5);
        QTest::newRow("4") << 4 << int(Symbol::direction) << QColor(0x43, 0xA0, 0x47);
        QTest::newRow("5") << 5 << int(Symbol::moreDots) << QColor(0x8E, 0x24, 0xAA);
        QTest::newRow("7") << 7 << int(Symbol::questionMark) << QColor(0x9E, 0x9E, 0x9E);
    }
    void marks() {
        QFETCH(int, id);
        QFETCH(int, symbol);
        QFETCH(QColor, color);
        QCOMPARE(int(traffic_signs::markFor(id).symbol), symbol);
        QCOMPARE(traffic_signs::markFor(id).color, color);
    }

    // Categories, then every sign (icon_type 0 in the address); the first category is chosen and its
    // signs fill the grid with their pictures, or a traffic light without one.
    void loadsAndShows() {
        open();
        // Only the first two entries are looked at, as requests for pictures may follow them.
        const auto requests = server->requests();
        QCOMPARE(requests[0].path, QStringLiteral("/api/jiaotongtubiaoapi/getIconTypes"));
        QCOMPARE(requests[1].path, QStringLiteral("/api/jiaotongtubiaoapi/getAllIcons"));
        // The value has to be in the query string; the next check makes sure that it is not sent
        // in the form body instead.
        QCOMPARE(requests[1].query.value("icon_type"), QStringLiteral("0"));
        QVERIFY(!requests[1].form.contains("icon_type"));
        QCOMPARE(page->titleBar()->title(), QStringLiteral("交通图标技巧"));
        QCOMPARE(page->categories().size(), 4);
        QCOMPARE(page->sidebarButtons().size(), 4);
        QCOMPARE(page->selectedCategoryId(), std::optional<int>(1));
        QCOMPARE(shownNames(), (QStringList{"注意危险", "注意行人", "注意儿童", "急弯路", "陡坡"}));
        QCOMPARE(page->gridButtons().size(), 5);
        // The grid stands before its pictures have arrived. Settled covers loaded, failed and
        // empty, so the wait also ends for signs that will not get a picture.
        QTRY_VERIFY(page->arePicturesSettled());
        const QList<SignPicture*> pictures = page->gridPictures();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(pictures[i]->state(), SignPicture::State::loaded);
        // A sign without a picture is empty, not failed: there was nothing to load.
        QCOMPARE(pictures[4]->state(), SignPicture::State::empty);
        // Eight to a row: all five in the first row.
        const int top = page->gridButtons()[0]->geometry().top();
        // Equal top edges mean one row; a wrapped cell would lie lower.
        for (TapButton* cell : page->gridButtons())
            QCOMPARE(cell->geometry().top(), top);
        // The step from the first cell to the second equals the step from the second to the third,
        // so the columns are evenly spaced.
        QCOMPARE(page->gridButtons()[1]->geometry().left() - page->gridButtons()[0]->geometry().left(),
                 page->gridButtons()[2]->geometry().left() - page->gridButtons()[1]->geometry().left());

        // A picture that cannot be loaded spoils nothing else; a category without signs shows none.
        clickOn(page->sidebarButtons()[1]);
        QCOMPARE(page->selectedCategoryId(), std::optional<int>(2));
        QCOMPARE(shownNames(), (QStringList{"停车让行", "禁止驶入", "限制速度60"}));
        QTRY_VERIFY(page->arePicturesSettled());
        QCOMPARE(page->gridPictures()[0]->state(), SignPicture::State::loaded);
        // The broken picture is the middle one, so the loaded ones on both sides show that the
        // failure stays with its own cell.
        QCOMPARE(page->gridPictures()[1]->state(), SignPicture::State::failed);
        QCOMPARE(page->gridPictures()[2]->state(), SignPicture::State::loaded);
        clickOn(page->sidebarButtons()[3]);
        QCOMPARE(page->selectedCategoryId(), std::optional<int>(7));
        QVERIFY(page->gridButtons().isEmpty());
        // The count comes with the category and is not worked out from the signs: it says 2 here
        // although the grid is empty.
        QCOMPARE(page->categories()[3].count, 2);
    }

    // An empty QByteArray leaves the server's normal list in place. A JSON null counts as an empty
    // list and is no failure, whereas an object in place of the list is one.
    void emptyAndFailedLoads_data() {
        QTest::addColumn<QByteArray>("types");
        QTest::addColumn<QByteArray>("icons");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("categories"); // shown after the load
        QTest::addColumn<bool>("failed");
        QTest::newRow("no categories") << QByteArray("[]") << QByteArray("[]") << 200 << 0 << false;
        QTest::newRow("null lists") << QByteArray("null") << QByteArray("null") << 200 << 0 << false;
        // The categories arrive intact and stay in the sidebar; the sign list is refused because
        // its id is text, so a failure is reported beside four usable categories.
        QTest::newRow("sign id as text")
            << QByteArray() << QByteArray(R"([{"id":"1","icon_type":1}])") << 200 << 4 << true;
        QTest::newRow("categories not a list")
            << QByteArray(R"({"id":1})") << QByteArray() << 200 << 0 << true;
        QTest::newRow("server error") << QByteArray() << QByteArray() << 500 << 0 << true;
    }
    void emptyAndFailedLoads() {
        QFETCH(QByteArray, types);
        QFETCH(QByteArray, icons);
        QFETCH(int, status);
        QFETCH(int, categories);
        QFETCH(bool, failed);
        if (!types.isEmpty())
            bank->types = types;
        if (!icons.isEmpty())
            bank->icons = icons;
        // Set before open(), like the lists above.
        bank->status = status;
        open();
        if (failed)
            QTRY_VERIFY(
                app->overlays()->currentSnackBarText().startsWith(TrafficSignPage::kLoadFailedPrefix));
        else
            QVERIFY(app->overlays()->currentSnackBarText().isEmpty());
        QCOMPARE(page->sidebarButtons().size(), categories);
        QVERIFY(page->gridButtons().isEmpty());
        // A category is chosen exactly when there is one to choose, even if the signs failed to
        // load.
        QCOMPARE(page->selectedCategoryId().has_value(), categories > 0);
        // The page stays usable.
        if (categories > 0) {
            clickOn(page->sidebarButtons()[1]);
            QCOMPARE(page->selectedCategoryId(), std::optional<int>(2));
        }
        // Leaving has to work after a failed load too. The page may take a moment to go, hence the
        // wait.
        press(Qt::Key_Escape);
        QTRY_COMPARE(currentPage(), home);
    }

    // The dialog pages through the grid's signs: no back arrow on the first, no forward arrow on the last,
    // neither with a single sign; the keys do the same; the texts follow the sign.
    void detailDialog() {
        open();
        SignDetailDialog* dialog = openDetail(0);
        QVERIFY(dialog);
        QCOMPARE(dialog->positionText(), QStringLiteral("1 / 5"));
        QCOMPARE(dialog->categoryText(), QStringLiteral("警告标志"));
        QCOMPARE(dialog->nameText(), QStringLiteral("注意危险"));
        QCOMPARE(dialog->codeText(), QStringLiteral("编码: W-01"));
        QVERIFY(dialog->isCodeShown());
        QCOMPARE(dialog->descriptionText(), QStringLiteral("提醒前方路段有危险，谨慎驾驶。"));
        QVERIFY(!dialog->previousButton()->isVisible());
        QVERIFY(dialog->nextButton()->isVisible());
        // The hidden arrow keeps its room: the picture stays in the middle.
        const int pictureX = dialog->picture()->mapTo(dialog, QPoint()).x();

        // The click leads from sign 1 to sign 2 and the key from there to sign 3, so button and
        // key are shown to move the same position.
        clickOn(dialog->nextButton());
        press(Qt::Key_Right);
        QCOMPARE(dialog->positionText(), QStringLiteral("3 / 5"));
        QCOMPARE(dialog->nameText(), QStringLiteral("注意儿童"));
        QVERIFY(!dialog->isCodeShown()); // no code, no code line
        QVERIFY(dialog->previousButton()->isVisible() && dialog->nextButton()->isVisible());
        // Compares with the place measured on the first sign, where the back arrow was hidden; now
        // both arrows show and the picture must not have moved.
        QTRY_COMPARE(dialog->picture()->mapTo(dialog, QPoint()).x(), pictureX);
        // Two presses lead from 3 to 5; the third has nowhere to go and must not wrap round to the
        // first.
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        press(Qt::Key_Right); // past the end: stays on the last
        QCOMPARE(dialog->positionText(), QStringLiteral("5 / 5"));
        QVERIFY(dialog->previousButton()->isVisible());
        QVERIFY(!dialog->nextButton()->isVisible());
        // The last sign has neither description nor picture: the description is empty and a note
        // stands in for the picture.
        QVERIFY(dialog->descriptionText().isEmpty());
        QCOMPARE(dialog->pictureNoteText(), SignDetailDialog::kNoPictureText);
        press(Qt::Key_Left);
        QCOMPARE(dialog->positionText(), QStringLiteral("4 / 5"));
        QTRY_COMPARE(dialog->picture()->state(), SignPicture::State::loaded);
        // The note of the sign before must not linger once a picture has loaded.
        QVERIFY(dialog->pictureNoteText().isEmpty());

        press(Qt::Key_Escape);
        QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());
        // Escape closed the dialog alone; the page under it did not take the same key press.
        QCOMPARE(currentPage(), page.data());

        clickOn(page->sidebarButtons()[2]); // one sign only
        dialog = openDetail(0);
        QCOMPARE(dialog->positionText(), QStringLiteral("1 / 1"));
        QVERIFY(!dialog->previousButton()->isVisible());
        QVERIFY(!dialog->nextButton()->isVisible());
        // A click beside the dialog closes it.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(5, window->height() - 5));
        QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());

        clickOn(page->sidebarButtons()[1]);
        // The sign whose picture failed in the grid. Its note differs from the one for a sign that
        // has no picture at all.
        dialog = openDetail(1);
        QTRY_COMPARE(dialog->pictureNoteText(), SignDetailDialog::kPictureFailedText);
        clickOn(dialog->closeButton());
        QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());
    }

    // 800 x 600 units at factor 3 is larger than the window: the whole dialog, close mark included, fits
    // inside it, and follows the window when it changes size.
    void detailDialogFitsTheWindow_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1024x600") << QSize(1024, 600);
    }
    void detailDialogFitsTheWindow() {
        QFETCH(QSize, size);
        // Done before opening, so the page and the dialog are laid out at this size from the
        // start.
        resizeWindow(size);
        open();
        QCOMPARE(globalScale(), 3.0);
        // Guards the test itself: if the design fitted, the checks below would pass without any
        // clamping.
        QVERIFY(theme::scaledExact(800) > size.width()); // the design would not fit
        SignDetailDialog* dialog = openDetail(1);
        QVERIFY(dialog);
        const QRect windowRect = window->rect();
        // Mapped into window coordinates, so it can be compared with the window's own rectangle.
        const QRect shown(dialog->mapTo(window.get(), QPoint()), dialog->size());
        QVERIFY2(windowRect.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                            .arg(shown.x())
                                                            .arg(shown.y())
                                                            .arg(shown.width())
                                                            .arg(shown.height())));
        // At most nine tenths of the window each way, with one pixel for rounding. At 1280 x 720
        // that is 1152 x 648; the height decides, and 4 : 3 makes the dialog 864 x 648.
        QVERIFY(shown.width() <= size.width() * 0.9 + 1 && shown.height() <= size.height() * 0.9 + 1);
        // Rounding leaves room for whole-pixel sizes: 864 / 648 * 3 is 4, and a dialog squeezed in
        // one direction to a square would give 3.
        QCOMPARE(qRound(double(shown.width()) / shown.height() * 3), 4); // still 4 : 3
        const QRect close(dialog->closeButton()->mapTo(window.get(), QPoint()),
                          dialog->closeButton()->size());
        QVERIFY(windowRect.contains(close));
        clickOn(dialog->closeButton());
        QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());

        dialog = openDetail(0);
        // Shrinks the window while the dialog is open, so a size worked out once at opening would
        // stick out.
        resizeWindow(QSize(900, 500));
        QTRY_VERIFY(
            QRect(0, 0, 900, 500).contains(QRect(dialog->mapTo(window.get(), QPoint()), dialog->size())));
        // Nine tenths of the new width of 900.
        QVERIFY(dialog->width() <= 810);
    }

    // Page factor 3, set again when the page is current again; left to the page under it on close.
    void pageFactor() {
        open();
        QCOMPARE(globalScale(), 3.0);
        // The page noted the factor it found on opening, the one initPage() set for home.
        QCOMPARE(page->savedScale(), 0.8);
        auto* above = new QWidget;
        app->navigator()->push(above);
        // Stands for a page that sets a factor of its own; popping it must bring back 3 and not
        // leave 1.2.
        setGlobalScale(1.2);
        Navigator::popPage(above);
        QCOMPARE(globalScale(), 3.0);
        clickOn(page->titleBar()->backButton());
        QTRY_COMPARE(currentPage(), home);
        // Closing does not put the saved 0.8 back: the factor is still 3 when home is current
        // again.
        QCOMPARE(globalScale(), 3.0);
    }

    // Tab runs from the back button through the sidebar from top to bottom and then into the grid.
    void keyboard() {
        open();
        page->titleBar()->backButton()->setFocus(Qt::TabFocusReason);
        for (TapButton* entry : page->sidebarButtons()) {
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), entry);
        }
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->gridButtons()[0]);
        press(Qt::Key_Tab);
        // The second Tab in the grid moved to the second cell, so Return has to open the dialog at
        // "2 / 5".
        press(Qt::Key_Return);
        QTRY_VERIFY(app->findChild<SignDetailDialog*>());
        QCOMPARE(app->findChild<SignDetailDialog*>()->positionText(), QStringLiteral("2 / 5"));
        // Waits for the opening transition before Escape is pressed, as openDetail() does for the
        // other tests.
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        press(Qt::Key_Escape);
        QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());
        // Back on the page, Escape leaves it.
        press(Qt::Key_Escape);
        QTRY_COMPARE(currentPage(), home);
    }
};

// Supplies main(); the .moc include after it belongs to the Q_OBJECT class defined above.
QTEST_MAIN(TrafficSignPageTest)
#include "traffic_sign_page_test.moc"
