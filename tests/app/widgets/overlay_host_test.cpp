// The overlay host as a learner meets it in a real window: dialogs that fit the window and scroll,
// Escape, a keyboard that stays inside the open dialog, and messages shown above dialogs.
#include "page_test_base.h"
#include "screenshots.h"

#include "utils/async.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

struct Outcome {
    bool done = false;
    QVariant value;
};

std::shared_ptr<Outcome> openDialog(OverlayHost* host, QWidget* content, bool dismissible = true) {
    auto outcome = std::make_shared<Outcome>();
    runDetached([](OverlayHost* h, QWidget* c, bool d, std::shared_ptr<Outcome> o) -> QCoro::Task<void> {
        o->value = co_await h->showDialog(c, d, QColor(0, 0, 0, 138));
        o->done = true;
    }(host, content, dismissible, outcome));
    return outcome;
}

// A window with a small form on its page, the way a learner sees the sign-in screen: typing lands in
// the account field, Enter submits.
struct Stage {
    QWidget window;
    QLineEdit* pageField;
    QPushButton* pageButton;
    OverlayHost* host;
    int submits = 0;

    explicit Stage(QSize size = QSize(1280, 720)) {
        window.resize(size);
        auto* column = new QVBoxLayout(&window);
        pageField = new QLineEdit(&window);
        pageField->setObjectName(QStringLiteral("pageField"));
        pageButton = new QPushButton(QStringLiteral("登录"), &window);
        column->addWidget(pageField);
        column->addWidget(pageButton);
        column->addStretch();
        QObject::connect(pageField, &QLineEdit::returnPressed, &window, [this] { ++submits; });
        QObject::connect(pageButton, &QPushButton::clicked, &window, [this] { ++submits; });
        host = new OverlayHost(&window);
        window.show();
    }

    bool activate() {
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    // Keys go where the keyboard focus is, as they do for a learner at the keyboard.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(window.windowHandle(), c.toLatin1());
    }
    // A click at the point of the window where `w` is drawn; it reaches whatever is on top there.
    void clickOn(QWidget* w) { mouseClickOn(w); }
    // The part of `w` the window shows (clipped by every parent on the way up).
    QRect shownRect(QWidget* w) const {
        QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
        for (QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
            r &= QRect(p->mapTo(&window, QPoint(0, 0)), p->size());
        return r & window.rect();
    }
    bool fullyShown(QWidget* w) const { return w->isVisible() && shownRect(w).size() == w->size(); }
    // Where clickOn() clicks is on screen (a full-width button may still stick out at both ends).
    bool middleShown(QWidget* w) const {
        return w->isVisible() && shownRect(w).contains(w->mapTo(&window, w->rect().center()));
    }
    // At most 90 % of each side of the window, centred (a pixel of rounding either way).
    QRect allowedRect() const {
        QRect r(0, 0, window.width() * 9 / 10, window.height() * 9 / 10);
        r.moveCenter(window.rect().center());
        return r.adjusted(-1, -1, 1, 1);
    }
};

void settle() {
    QTest::qWait(DialogLayer::kTransitionMs + 60);
    // On a loaded machine the scale-in can outlast that wait; until it ends the content is only a
    // picture and clicks go to the barrier.
    const auto opening = [] {
        const QWidgetList widgets = QApplication::allWidgets();
        return std::any_of(widgets.cbegin(), widgets.cend(), [](QWidget* w) {
            auto* layer = qobject_cast<DialogLayer*>(w);
            return layer && layer->isVisible() && !layer->isClosing() && layer->progress() < 1.0;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(!opening(), 5000);
}

// A dialog box the way screens build one: a white rounded card, a close control top right, a body of
// `body` size and a confirm button at the bottom. `fixed` pins the whole card with setFixedSize.
struct Card {
    QFrame* box;
    QPushButton* close;
    QPushButton* confirm;
};

Card makeCard(QSize body, bool fixed) {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("card"));
    box->setStyleSheet(QStringLiteral("QFrame#card { background: white; border-radius: 12px; }"));
    auto* column = new QVBoxLayout(box);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("答题卡")));
    top->addStretch();
    auto* close = new QPushButton(QStringLiteral("×"), box);
    close->setObjectName(QStringLiteral("cardClose"));
    top->addWidget(close);
    column->addLayout(top);
    auto* grid = new QGridLayout;
    const int columns = qMax(1, body.width() / 64), rows = qMax(1, body.height() / 72);
    for (int i = 0; i < columns * rows; ++i) {
        auto* cell = new QLabel(QString::number(i + 1));
        cell->setAlignment(Qt::AlignCenter);
        cell->setMinimumSize(52, 52);
        cell->setStyleSheet(QStringLiteral("background: #E8F0EE; border-radius: 6px;"));
        grid->addWidget(cell, i / columns, i % columns);
    }
    column->addLayout(grid, 1);
    auto* confirm = new QPushButton(QStringLiteral("确定"), box);
    confirm->setObjectName(QStringLiteral("cardConfirm"));
    column->addWidget(confirm);
    if (fixed)
        box->setFixedSize(body);
    QObject::connect(close, &QPushButton::clicked, close, [close] { closeDialog(close, 0); });
    QObject::connect(confirm, &QPushButton::clicked, confirm, [confirm] { closeDialog(confirm, 1); });
    return {box, close, confirm};
}

// A dialog with a text field and two buttons, in that focus order.
struct Form {
    QFrame* box;
    QLineEdit* field;
    QPushButton* ok;
    QPushButton* cancel;
};

Form makeForm() {
    auto* box = new QFrame;
    box->setStyleSheet(QStringLiteral("background: white;"));
    auto* column = new QVBoxLayout(box);
    auto* field = new QLineEdit(box);
    auto* ok = new QPushButton(QStringLiteral("确定"), box);
    auto* cancel = new QPushButton(QStringLiteral("取消"), box);
    column->addWidget(new QLabel(QStringLiteral("昵称"), box));
    column->addWidget(field);
    column->addWidget(ok);
    column->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, ok, [ok] { closeDialog(ok, 1); });
    QObject::connect(cancel, &QPushButton::clicked, cancel, [cancel] { closeDialog(cancel, 0); });
    return {box, field, ok, cancel};
}

// Three lines: tall enough that the snack bar covers the bottom of a dialog as high as the window allows.
const QString kLongMessage = QStringLiteral("注册失败\n请检查网络连接\n稍后再试");

} // namespace

class OverlayHostTest : public PageTest {
    Q_OBJECT
private slots:
    void dialogsFitTheWindow_data() {
        QTest::addColumn<QSize>("body");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("fits") << QSize(400, 240) << false;
        QTest::newRow("answer card taller than the window") << QSize(720, 1140) << false;
        QTest::newRow("fixed 1600 x 1200 detail") << QSize(1600, 1200) << true;
        QTest::newRow("fixed width wider than the window") << QSize(1500, 360) << true;
    }

    // Whatever size a screen asks for, the dialog stays within 90 % of the window, and every control
    // in it can be brought into view and used.
    void dialogsFitTheWindow() {
        QFETCH(QSize, body);
        QFETCH(bool, fixed);
        Stage stage;
        QVERIFY(stage.activate());
        const Card card = makeCard(body, fixed);
        const auto outcome = openDialog(stage.host, card.box);
        settle();
        QVERIFY(stage.allowedRect().contains(stage.shownRect(card.box)));
        if (fixed)
            QCOMPARE(card.box->size(), body); // the card keeps its own size and scrolls inside the dialog
        else
            QVERIFY(card.box->width() >= card.box->minimumSizeHint().width());
        const bool fits = body.width() < 1100 && body.height() < 500;
        if (fits)
            QVERIFY(stage.fullyShown(card.box));
        if (QTest::currentDataTag() == QByteArray("answer card taller than the window"))
            saveScreenshot(&stage.window, QStringLiteral("overlay_dialog_clamped_top"));

        QTRY_COMPARE(QApplication::focusWidget(), card.close);
        QVERIFY(stage.fullyShown(card.close));
        stage.press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), card.confirm);
        QVERIFY(stage.middleShown(card.confirm)); // scrolled into view
        QVERIFY(stage.allowedRect().contains(stage.shownRect(card.box)));
        if (QTest::currentDataTag() == QByteArray("answer card taller than the window"))
            saveScreenshot(&stage.window, QStringLiteral("overlay_dialog_clamped_scrolled"));
        stage.clickOn(card.confirm);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value.toInt(), 1);
    }

    void dialogsFollowWindowResizes() {
        Stage stage;
        const Card card = makeCard(QSize(720, 1140), false);
        openDialog(stage.host, card.box);
        settle();
        stage.window.resize(900, 500);
        QTRY_VERIFY(stage.allowedRect().contains(stage.shownRect(card.box)));
        QVERIFY(stage.shownRect(card.box).height() > 400); // uses the room it has
        stage.window.resize(1600, 1500);
        QTRY_VERIFY(stage.fullyShown(card.box)); // room enough again: no scrolling
    }

    // A dialog whose rows arrive after it opened grows to show them, up to the window's limit, instead of
    // squeezing them into its first size.
    void dialogsFollowTheirContent() {
        Stage stage;
        const Form form = makeForm();
        openDialog(stage.host, form.box);
        settle();
        QVERIFY(stage.fullyShown(form.box));
        for (int i = 0; i < 40; ++i) {
            auto* row = new QLabel(QStringLiteral("第 %1 题").arg(i + 1), form.box);
            row->setMinimumHeight(30);
            form.box->layout()->addWidget(row);
        }
        QTRY_VERIFY(stage.shownRect(form.box).height() > 600);
        QVERIFY(form.box->height() >= form.box->minimumSizeHint().height()); // not squeezed
        QVERIFY(stage.allowedRect().contains(stage.shownRect(form.box)));
    }

    void escape_data() {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<QString>("focus");
        QTest::newRow("dismissible, typing in the dialog") << true << "field";
        QTest::newRow("dismissible, barrier focused") << true << "barrier";
        QTest::newRow("dismissible, while it scales in") << true << "opening";
        QTest::newRow("not dismissible, typing in the dialog") << false << "field";
        QTest::newRow("not dismissible, barrier focused") << false << "barrier";
        QTest::newRow("not dismissible, while it scales in") << false << "opening";
    }

    // Escape closes exactly the dialogs a click outside closes, wherever the focus is in it and also
    // before it has finished scaling in.
    void escape() {
        QFETCH(bool, dismissible);
        QFETCH(QString, focus);
        Stage stage;
        QVERIFY(stage.activate());
        stage.pageField->setFocus();
        const Form form = makeForm();
        const auto outcome = openDialog(stage.host, form.box, dismissible);
        DialogLayer* layer = stage.host->dialogs().first();
        if (focus != QLatin1String("opening")) {
            settle();
            if (focus == QLatin1String("field"))
                form.field->setFocus();
            else
                layer->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(),
                         focus == QLatin1String("field") ? static_cast<QWidget*>(form.field) : layer);
        }
        stage.type(QStringLiteral("ab"));
        stage.press(Qt::Key_Escape);
        if (dismissible) {
            QTRY_VERIFY(outcome->done);
            QVERIFY(!outcome->value.isValid());
        } else {
            settle();
            QVERIFY(!outcome->done);
            QCOMPARE(stage.host->dialogs().size(), 1);
            QVERIFY(form.box->isVisible());
        }
        QCOMPARE(stage.pageField->text(), QString());
    }

    // While a dialog is open the keyboard stays in it: Tab cycles through its controls, typing and Enter
    // never reach the form under it, and nothing can move the focus back to the page.
    void modalDialogHoldsTheKeyboard() {
        Stage stage;
        QVERIFY(stage.activate());
        stage.pageField->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), stage.pageField);
        const Form form = makeForm();
        const auto outcome = openDialog(stage.host, form.box);
        stage.type(QStringLiteral("x")); // during the opening transition
        stage.press(Qt::Key_Return);
        settle();
        QCOMPARE(QApplication::focusWidget(), form.field);

        const QList<QWidget*> forward{form.ok, form.cancel, form.field, form.ok};
        for (QWidget* expected : forward) {
            stage.press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        const QList<QWidget*> backward{form.field, form.cancel};
        for (QWidget* expected : backward) {
            stage.press(Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), expected);
        }

        stage.pageField->setFocus(); // a page that grabs the focus from code
        QVERIFY(form.box->isAncestorOf(QApplication::focusWidget()));
        stage.pageButton->setFocus(Qt::TabFocusReason);
        QVERIFY(form.box->isAncestorOf(QApplication::focusWidget()));
        form.field->setFocus();
        stage.type(QStringLiteral("li"));
        stage.press(Qt::Key_Enter);
        QCOMPARE(form.field->text(), QStringLiteral("li"));
        QCOMPARE(stage.pageField->text(), QString());
        QCOMPARE(stage.submits, 0);
        QVERIFY(!outcome->done);

        stage.press(Qt::Key_Tab);
        stage.press(Qt::Key_Tab);
        stage.press(Qt::Key_Space); // cancel
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value.toInt(), 0);
        QCOMPARE(QApplication::focusWidget(), stage.pageField); // back where the learner was
        settle();
        stage.type(QStringLiteral("ok"));
        QCOMPARE(stage.pageField->text(), QStringLiteral("ok"));
    }

    // A dialog that closes under another one leaves the keyboard with the top one; the page gets it back
    // when the top one closes.
    // The dialog's result reaches whoever waits for it even when the closed layer is deleted before the
    // next turn of the event loop (a wait that deletes deferred objects first, as QTest's waits do).
    void resultSurvivesAnEarlyDeletionOfTheLayer() {
        Stage stage;
        auto outcome = openDialog(stage.host, new QLabel(QStringLiteral("对话框")));
        QTRY_COMPARE(stage.host->dialogs().size(), 1);
        stage.host->dialogs().first()->close(QStringLiteral("好"), false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value, QVariant(QStringLiteral("好")));
    }

    void lowerDialogClosingFirst() {
        Stage stage;
        QVERIFY(stage.activate());
        stage.pageButton->setFocus();
        const Form lower = makeForm();
        const auto lowerOutcome = openDialog(stage.host, lower.box);
        settle();
        const Form upper = makeForm();
        const auto upperOutcome = openDialog(stage.host, upper.box);
        settle();
        QVERIFY(closeDialog(lower.box, 0));
        QTRY_VERIFY(lowerOutcome->done);
        QCOMPARE(QApplication::focusWidget(), upper.field);
        stage.press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), upper.cancel);
        stage.press(Qt::Key_Escape);
        QTRY_VERIFY(upperOutcome->done);
        QCOMPARE(QApplication::focusWidget(), stage.pageButton);
    }

    // The topmost dialog holds the keyboard; closing it hands the focus to the one below, then back to
    // the page. A control that had the focus and is gone by then is simply skipped.
    void nestedDialogsPassTheFocusDown() {
        Stage stage;
        QVERIFY(stage.activate());
        stage.pageField->setFocus();
        const Form lower = makeForm();
        const auto lowerOutcome = openDialog(stage.host, lower.box);
        settle();
        lower.ok->setFocus();
        const Form upper = makeForm();
        const auto upperOutcome = openDialog(stage.host, upper.box, false);
        settle();
        QCOMPARE(QApplication::focusWidget(), upper.field);
        lower.field->setFocus();
        QVERIFY(upper.box->isAncestorOf(QApplication::focusWidget()));
        for (int i = 0; i < 4; ++i) {
            stage.press(Qt::Key_Tab);
            QVERIFY(upper.box->isAncestorOf(QApplication::focusWidget()));
        }
        stage.press(Qt::Key_Escape); // not dismissible: stays
        QVERIFY(!upperOutcome->done);

        QVERIFY(closeDialog(upper.cancel, 0));
        QTRY_VERIFY(upperOutcome->done);
        QCOMPARE(QApplication::focusWidget(), lower.ok);
        stage.pageField->setFocus();
        QVERIFY(lower.box->isAncestorOf(QApplication::focusWidget()));

        delete stage.pageField; // the page rebuilt its form while the dialog was open
        stage.press(Qt::Key_Escape);
        QTRY_VERIFY(lowerOutcome->done);
        settle();
        QVERIFY(stage.host->dialogs().isEmpty());
        stage.pageButton->setFocus(); // the page has the keyboard again
        QCOMPARE(QApplication::focusWidget(), stage.pageButton);
    }

    // Messages stay readable over an open dialog, whichever came first, and do not stop clicks on the
    // dialog under them.
    void messagesShowAboveDialogs_data() {
        QTest::addColumn<bool>("messagesFirst");
        QTest::newRow("dialog opens over a snack bar") << true;
        QTest::newRow("snack bar over an open dialog") << false;
    }

    void messagesShowAboveDialogs() {
        QFETCH(bool, messagesFirst);
        Stage stage;
        QVERIFY(stage.activate());
        if (messagesFirst) {
            stage.host->showSnackBar(kLongMessage, 10000);
            stage.host->showToast(QStringLiteral("已收藏"), 10000);
        }
        const Card card = makeCard(QSize(720, 1140), false); // reaches down under the snack bar
        const auto outcome = openDialog(stage.host, card.box);
        settle();
        if (!messagesFirst) {
            stage.host->showSnackBar(kLongMessage, 10000);
            stage.host->showToast(QStringLiteral("已收藏"), 10000);
        }
        // A second dialog opened later goes under the messages too.
        const Form form = makeForm();
        const auto formOutcome = openDialog(stage.host, form.box);
        settle();

        auto* snackBar = stage.window.findChild<QWidget*>(QStringLiteral("snackBar"));
        auto* toast = stage.window.findChild<QWidget*>(QStringLiteral("toast"));
        QVERIFY(snackBar && toast);
        const QImage shot = stage.window.grab().toImage();
        const QPoint inSnackBar = snackBar->geometry().topLeft() + QPoint(3, 3);
        QCOMPARE(shot.pixelColor(inSnackBar), QColor(0x31, 0x30, 0x33)); // not dimmed by a barrier
        const QObjectList stacking = stage.window.children();
        for (DialogLayer* layer : stage.host->dialogs()) {
            QVERIFY(stacking.indexOf(snackBar) > stacking.indexOf(layer));
            QVERIFY(stacking.indexOf(toast) > stacking.indexOf(layer));
        }

        stage.clickOn(form.ok);
        QTRY_VERIFY(formOutcome->done);
        QCOMPARE(formOutcome->value.toInt(), 1);
        stage.press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), card.confirm);
        QVERIFY(snackBar->geometry().intersects(
            QRect(card.confirm->mapTo(&stage.window, QPoint(0, 0)), card.confirm->size())));
        stage.clickOn(card.confirm); // under the snack bar
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value.toInt(), 1);
    }
};

QTEST_MAIN(OverlayHostTest)
#include "overlay_host_test.moc"
