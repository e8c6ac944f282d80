/*
 * Shows the learner the vehicle types as a row of cards in an overlay dialog and hands the chosen
 * one back to the coroutine that opened it. The constructor builds three bodies (spinner, card
 * row, failure text with a retry button), and setState() shows one of them at a time. Two sources
 * fill the cards through present(): the stored categories soon after construction, then a server
 * load that falls back to a local file when it throws. A load carries its attempt number and drops
 * its result once a newer attempt has begun or the dialog is no longer open. Choosing a card
 * closes the dialog with the type as JSON, which showVehicleChooser() turns back into a
 * VehicleType.
 */
#include "home/vehicle_chooser_dialog.h"

#include "home/home_widgets_p.h"
#include "home/vehicle_icons.h"
#include "provider/config_provider.h"
#include "question_views/tap_button.h"
#include "services/http_exception.h"
#include "services/vehicle_type_service.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "widgets/overlay_host.h"
#include "widgets/spinner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <qcorotimer.h>

using namespace home_ui;

namespace {

// Sizes before scaling: each use passes them through theme::scaled(), so they must not be mixed
// with pixel values directly.
constexpr double kWidthUnits = 920;
constexpr double kPaddingUnits = 24;
constexpr double kCardHeightUnits = 168;
constexpr double kCardGapUnits = 16;
constexpr double kLoadingHeightUnits = 160;

// Looked up anew on each call and may be null, so callers test it first; without it chinese()
// answers true and darkTheme() false.
const ConfigProvider* config() {
    return Registry::find<ConfigProvider>();
}
bool chinese() {
    return !config() || config()->isChinese();
}
bool darkTheme() {
    return config() && config()->isDarkMode();
}

// The parts are UTF-8 literals, hence the decoding. The comparison is case sensitive, so the
// caller has to bring the text into the right case.
bool containsAny(const QString& text, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        if (text.contains(QString::fromUtf8(part)))
            return true;
    return false;
}

// One vehicle type: the icon in a white circle, the name and the badge pill; the current type on a light
// blue ground with a blue frame and a filled check mark. The frame fades in when the card appears marked.
class VehicleCardFace : public QWidget {
public:
    VehicleCardFace(const VehicleType& vehicle, int index, bool selected, QWidget* parent)
        : QWidget(parent), _selected(selected) {
        // The face only paints. Presses must fall through to the TapButton that holds it, or the
        // card could not be chosen.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const bool zh = chinese();
        // A name missing in the display language leaves the card without a name; the other
        // language's name does not step in.
        _name = (zh ? vehicle.name : vehicle.ugName).value_or(QString());
        _uyghur = !zh;
        const QString badge = vehicleBadgeText(vehicle, index);
        _badge = badge.isEmpty() ? QStringLiteral("—") : badge;
        _icon = new VehicleIconView(theme::color::textDisabled, this);
        const QString picture = vehicle_icons::forChooser(vehicle);
        _icon->setPicture(picture);
        if (selected) {
            // The face is the parent and the animation also deletes itself when it stops, so it
            // goes with whichever ends first. An unselected card gets no animation and its _frame
            // stays 0.
            auto* animation = new QVariantAnimation(this);
            animation->setDuration(VehicleChooserDialog::kSelectionAnimationMs);
            animation->setStartValue(0.0);
            animation->setEndValue(1.0);
            connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
                _frame = v.toDouble();
                update();
            });
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }

    bool isSelected() const { return _selected; }
    QString name() const { return _name; }
    QString badge() const { return _badge; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int side = theme::scaled(48);
        // Centres the icon in the disc that paintEvent() draws. Unscaled, the disc starts at 20
        // and is 64 high, so a 48 icon starts at 20 + (64 - 48) / 2 = 28. The 20 and 64 appear in
        // both methods and must change together.
        _icon->setGeometry((width() - side) / 2, theme::scaled(20) + (theme::scaled(64) - side) / 2, side,
                           side);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Colors c = colors(darkTheme());
        const double radius = theme::scaled(14);
        const double inset = theme::scaled(6); // room for the shadow
        QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        // One progress value drives shadow, ground, frame and check colour together. At 0 each
        // blend returns its first colour, which is the unmarked look.
        const double t = _selected ? _frame : 0.0;
        if (t > 0) { // a soft shadow under the marked card
            for (int i = 3; i >= 1; --i) {
                QPainterPath shadow;
                // Three translucent layers overlap, so the shadow is densest near the card. The
                // shift of 2 moves it down: the widest layer (i = 3) reaches 1 above the box, 3 to
                // the sides and 5 below, which fits the inset of 6 at scale 1.
                shadow.addRoundedRect(box.adjusted(-i, -i + 2, i, i + 2), radius + i, radius + i);
                p.fillPath(shadow, theme::withAlpha(theme::color::primary, int(18 * t)));
            }
        }
        // An unmarked card sits on a light grey ground, so the white circle behind its icon shows.
        const QColor plain = darkTheme() ? c.card : theme::color::fieldBackground;
        const QColor marked = theme::palette(darkTheme()).choiceMarked;
        const QColor border = blend(theme::color::outline, theme::color::primary, t);
        // Grows from 1 unit at t = 0 to 2.5 units at t = 1.
        const double borderWidth = theme::scaled(1.0 + 1.5 * t);
        QPainterPath card;
        card.addRoundedRect(box, radius, radius);
        p.fillPath(card, blend(plain, marked, t));
        p.setPen(QPen(border, borderWidth));
        p.drawPath(card);

        // The check circle in the top-right corner.
        const double d = theme::scaled(22);
        const QRectF check(box.right() - theme::scaled(10) - d, box.top() + theme::scaled(10), d, d);
        if (_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(blend(theme::color::outline, theme::color::primary, t));
            p.drawEllipse(check);
            QPainterPath tick;
            // The tick's points are fractions of the circle's diameter, so it scales along. With d
            // = 22 it runs from (5.9, 11.4) through (9.7, 15.2) to (16.3, 7.7).
            tick.moveTo(check.left() + d * 0.27, check.top() + d * 0.52);
            tick.lineTo(check.left() + d * 0.44, check.top() + d * 0.69);
            tick.lineTo(check.left() + d * 0.74, check.top() + d * 0.35);
            p.setPen(QPen(theme::color::onPrimary, qMax(1.5, d * 0.11), Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        } else {
            p.setPen(QPen(theme::color::outlineStrong, qMax(1.0, double(theme::scaled(1.5)))));
            p.setBrush(Qt::NoBrush);
            // A pen is centred on its outline, so half its width falls outside; the inset keeps
            // the ring close to the size of the filled circle.
            p.drawEllipse(check.adjusted(1, 1, -1, -1));
        }

        // The white circle behind the icon.
        const double circle = theme::scaled(64);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::color::iconDisc);
        // The icon is a child widget and Qt paints children after their parent, so it lands on top
        // of this disc.
        p.drawEllipse(QRectF((width() - circle) / 2, theme::scaled(20), circle, circle));

        // The name, one line.
        QFont nameFont = homeFont(this, 24, QFont::Bold, _uyghur);
        p.setFont(nameFont);
        p.setPen(c.text);
        const QRectF nameBox(box.left() + theme::scaled(10), theme::scaled(90),
                             box.width() - theme::scaled(20), theme::scaled(34));
        // Shortened beforehand, because without wrapping a long name would run past the card's
        // edges.
        const QString shown = QFontMetrics(nameFont).elidedText(_name, Qt::ElideRight, int(nameBox.width()));
        QTextOption option(Qt::AlignCenter);
        // Taken from the display language instead of the text itself, so a Uyghur name that begins
        // with digits or Latin letters still runs right to left.
        option.setTextDirection(_uyghur ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        p.drawText(nameBox, shown, option);

        // The badge pill.
        QFont badgeFont = homeFont(this, 17, QFont::DemiBold);
        const QFontMetrics bm(badgeFont);
        const double pillH = theme::scaled(28);
        // The pill is the text plus 28 units, but at most the card's box less 20. The drawing
        // below leaves the text the pill's width less 12: a text of 100 gives a pill of 128 with
        // room for 116 and stays whole, so only a pill cut by the limit can shorten its text.
        const double pillW =
            qMin(box.width() - theme::scaled(20), double(bm.horizontalAdvance(_badge) + theme::scaled(28)));
        const QRectF pill((width() - pillW) / 2, theme::scaled(128), pillW, pillH);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::color::primary);
        p.drawRoundedRect(pill, pillH / 2, pillH / 2);
        p.setFont(badgeFont);
        p.setPen(theme::color::onPrimary);
        p.drawText(pill, Qt::AlignCenter,
                   bm.elidedText(_badge, Qt::ElideRight, int(pill.width() - theme::scaled(12))));
    }

private:
    // Linear mix per channel, alpha included: t = 0 gives a, t = 1 gives b. t has to stay within 0
    // and 1, as the animation's values do.
    static QColor blend(const QColor& a, const QColor& b, double t) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                                float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                float(a.blueF() + (b.blueF() - a.blueF()) * t),
                                float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    }

    QString _name;
    QString _badge;
    bool _uyghur = false;
    bool _selected;
    // Progress of the marking from 0 to 1, written by the animation.
    double _frame = 0;
    VehicleIconView* _icon;
};

// A round close button with a cross.
class CloseFace : public QWidget {
public:
    explicit CloseFace(QWidget* parent = nullptr) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        // The cross is sized from the shorter side, so it stays square in an oblong widget. With s
        // = 48 its arms reach about 10.6 from the centre and the stroke is about 3.8 wide.
        const double s = qMin(r.width(), r.height());
        const QPointF c = r.center();
        p.setPen(QPen(colors(darkTheme()).textMuted, qMax(1.5, s * 0.08), Qt::SolidLine, Qt::RoundCap));
        const double a = s * 0.22;
        p.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
        p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
    }
};

// The car symbol before the title.
class TitleIcon : public QWidget {
public:
    explicit TitleIcon(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintCarSymbol(p, QRectF(rect()), theme::color::primary);
    }
};

} // namespace

// Takes the first source that yields text: type text, description, a word in the Chinese name, the
// name's first letter, then N with a number. Type text and description are trimmed, so blanks
// count as missing. With nothing else set, id 7 gives N7, and a type without an id at index 2
// gives N2.
QString vehicleBadgeText(const VehicleType& vehicle, int index) {
    const QString typeText = vehicle.typeText.value_or(QString()).trimmed();
    if (!typeText.isEmpty())
        return typeText;
    const QString desc = vehicle.desc.value_or(QString()).trimmed();
    if (!desc.isEmpty())
        return desc;
    const QString name = vehicle.name.value_or(QString());
    const QString lower = name.toLower();
    // The order of these tests decides: a name holding words from two groups gets the badge of the
    // group tested first.
    if (containsAny(lower, {"小车", "轿车"}))
        return QStringLiteral("C1/C2/C3");
    if (containsAny(lower, {"货车", "大车"}))
        return QStringLiteral("A2/B2");
    if (containsAny(lower, {"客车"}))
        return QStringLiteral("A1/A3/B1");
    if (containsAny(lower, {"摩托"}))
        return QStringLiteral("D/E/F");
    if (containsAny(lower, {"牵引", "轻型"}))
        return QStringLiteral("C6");
    if (!name.isEmpty())
        return name.left(1).toUpper();
    return QStringLiteral("N") + QString::number(vehicle.id.value_or(index));
}

// Builds all parts once; later they are only shown, hidden or restyled, while the cards are made
// anew for each list. applyScale() and setState() reach into these parts, so they run after
// everything is built.
VehicleChooserDialog::VehicleChooserDialog(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vehicleChooser"));
    setAttribute(Qt::WA_StyledBackground, false);
    _layout = new QVBoxLayout(this);

    _header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new TitleIcon(_header);
    // applyScale() finds the icon by this name, since no member points to it.
    icon->setObjectName(QStringLiteral("chooserTitleIcon"));
    //% "选择车型"
    _title = plainLabel(qtTrId("home_vehicle_chooser_title"), _header);
    _title->setObjectName(QStringLiteral("chooserTitle"));
    _close = new TapButton(
        new CloseFace, [this] { closeDialog(this); }, _header);
    _close->setObjectName(QStringLiteral("chooserClose"));
    //% "关闭"
    _close->setToolTip(qtTrId("common_close"));
    _close->setAccessibleName(_close->toolTip());
    headerLayout->addWidget(icon);
    headerLayout->addWidget(_title);
    headerLayout->addStretch();
    headerLayout->addWidget(_close);
    _layout->addWidget(_header);

    _loadingBox = new QWidget(this);
    _loadingBox->setObjectName(QStringLiteral("chooserLoading"));
    auto* loadingLayout = new QVBoxLayout(_loadingBox);
    // The size given here lasts only until applyScale() sets the scaled diameter further down.
    _spinner = new Spinner(theme::color::primary, 36, 4, _loadingBox);
    loadingLayout->addWidget(_spinner, 0, Qt::AlignCenter);
    _layout->addWidget(_loadingBox);

    _cardRow = new QWidget(this);
    _cardRow->setObjectName(QStringLiteral("chooserCards"));
    _cardLayout = new QHBoxLayout(_cardRow);
    _cardLayout->setContentsMargins(0, 0, 0, 0);
    _layout->addWidget(_cardRow);

    _failureBox = new QWidget(this);
    _failureBox->setObjectName(QStringLiteral("chooserFailure"));
    auto* failureLayout = new QVBoxLayout(_failureBox);
    //% "未能获取车型列表，请检查网络后重试"
    _failureText = plainLabel(qtTrId("home_vehicle_list_failed"), _failureBox);
    _failureText->setObjectName(QStringLiteral("chooserFailureText"));
    _failureText->setAlignment(Qt::AlignCenter);
    _failureText->setWordWrap(true);
    //% "重试"
    auto* retryLabel = plainLabel(qtTrId("common_retry"));
    retryLabel->setAlignment(Qt::AlignCenter);
    retryLabel->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(theme::css(theme::color::onPrimary)));
    // The label becomes the button's child(), through which applyScale() sets its font.
    _retry = new TapButton(
        retryLabel, [this] { retry(); }, _failureBox);
    _retry->setObjectName(QStringLiteral("chooserRetry"));
    _retry->setAccessibleName(retryLabel->text());
    failureLayout->addStretch();
    failureLayout->addWidget(_failureText);
    failureLayout->addWidget(_retry, 0, Qt::AlignCenter);
    failureLayout->addStretch();
    _layout->addWidget(_failureBox);

    applyScale();
    setState(State::loading);
    // The stored list after the first frame, the server's a moment later.
    QTimer::singleShot(0, this, &VehicleChooserDialog::showStored);
    // Raising the counter in the argument keeps member and parameter equal until the next attempt
    // starts. Number 1 makes load() wait first; retries have higher numbers and go at once.
    runDetached(load(++_attempt));
}

VehicleChooserDialog::~VehicleChooserDialog() = default;

// Sets sizes, fonts and label colours by overwriting them, so it can run again at another scale.
// Cards made later take their height in present().
void VehicleChooserDialog::applyScale() {
    setFixedWidth(theme::scaled(kWidthUnits));
    const int pad = theme::scaled(kPaddingUnits);
    _layout->setContentsMargins(pad, theme::scaled(18), pad, pad);
    _layout->setSpacing(theme::scaled(18));
    _title->setFont(homeFont(this, 30, QFont::Bold));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(colors(darkTheme()).text)));
    if (auto* icon = _header->findChild<QWidget*>(QStringLiteral("chooserTitleIcon")))
        icon->setFixedSize(theme::scaled(36), theme::scaled(36));
    _close->setFixedSize(theme::scaled(48), theme::scaled(48));
    // Both decorations use the same width and radius, so gaining focus changes only the frame's
    // colour. The radius of 24 is half the button's 48, which makes it round.
    _close->setNormalDecoration(FrameDecoration{Qt::transparent, 3, theme::scaled(24), Qt::transparent});
    _close->setFocusedDecoration(FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3,
                                                 theme::scaled(24), Qt::transparent});
    _loadingBox->setFixedHeight(theme::scaled(kLoadingHeightUnits));
    _spinner->setDiameter(theme::scaled(44));
    _cardLayout->setSpacing(theme::scaled(kCardGapUnits));
    _failureBox->setMinimumHeight(theme::scaled(kLoadingHeightUnits));
    _failureText->setFont(homeFont(this, 22));
    _failureText->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(colors(darkTheme()).textMuted)));
    _retry->setFixedSize(theme::scaled(160), theme::scaled(52));
    _retry->child()->setFont(homeFont(this, 22, QFont::Bold));
    const int radius = theme::scaled(10);
    _retry->setNormalDecoration(FrameDecoration{Qt::transparent, 3, radius, theme::color::primary});
    _retry->setFocusedDecoration(FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3,
                                                 radius, theme::color::primary});
    // Empty during construction; it matters when the scale is applied again with cards on screen.
    for (TapButton* card : std::as_const(_cards))
        card->setFixedHeight(theme::scaled(kCardHeightUnits));
}

// Fills only the rounded shape, so whatever lies behind the dialog shows at its corners. The
// colour is read at each paint, so a theme change needs no more than a repaint here.
void VehicleChooserDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double radius = theme::scaled(20);
    path.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(path, colors(darkTheme()).card);
}

// The search for the layer waits until the dialog is shown, because showVehicleChooser() creates
// it without a parent. _watchingLayer prevents a second connection when it is shown again; if no
// layer is found, the next show searches again.
void VehicleChooserDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_watchingLayer)
        return;
    // Once the dialog starts closing, results that arrive later are dropped.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* layer = qobject_cast<DialogLayer*>(w)) {
            _watchingLayer = true;
            connect(layer, &DialogLayer::aboutToClose, this, [this] { _closing = true; });
            break;
        }
}

// Emits contentChanged() on each call, even when the state stays the same, because a new list can
// change the content within State::list.
void VehicleChooserDialog::setState(State state) {
    _state = state;
    _loadingBox->setVisible(state == State::loading);
    _cardRow->setVisible(state == State::list);
    _failureBox->setVisible(state == State::failed);
    // Puts the keyboard on the retry button, as the failure view has no cards to move between.
    if (state == State::failed && isVisible())
        _retry->setFocus(Qt::OtherFocusReason);
    emit contentChanged();
}

// An empty stored list must not reach present(), which would show the failure view while the
// server load is still on its way. The spinner stays instead.
void VehicleChooserDialog::showStored() {
    if (!isOpen() || !config() || config()->categories().isEmpty())
        return;
    present(config()->categories());
}

// A second tap finds State::loading and does nothing, so one failure starts one new load.
void VehicleChooserDialog::retry() {
    if (_state != State::failed)
        return;
    setState(State::loading);
    runDetached(load(++_attempt));
}

// The dialog can be deleted while this coroutine is suspended. After each co_await the guarded
// pointer is therefore tested before anything else, since isOpen() and _attempt already read the
// object.
QCoro::Task<void> VehicleChooserDialog::load(int attempt) {
    QPointer<VehicleChooserDialog> self(this);
    // The first attempt waits a moment, so the dialog opens before the request goes.
    if (attempt == 1)
        co_await QCoro::sleepFor(std::chrono::milliseconds(kServerDelayMs));
    if (!self || !isOpen() || attempt != _attempt)
        co_return;
    // Stays without a value when the call throws, which leads to the local file. An empty list
    // from the server counts as an answer and does not.
    std::optional<QList<VehicleType>> offered;
    try {
        offered = co_await VehicleTypeService::loadOffered();
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("【车辆类型对话框】API调用失败: ") + errorDetailOf(e));
    }
    // The same test again, because the dialog may have closed or a retry begun while the server
    // was answering.
    if (!self || !isOpen() || attempt != _attempt)
        co_return;
    if (offered) {
        present(*offered);
        // Looked up separately because config() returns a pointer to const and updating the list
        // needs a mutable provider.
        if (auto* provider = Registry::find<ConfigProvider>())
            provider->updateLicenseTypeList(*offered);
        co_return;
    }
    // The local category file (not stored in the configuration).
    QList<VehicleType> local;
    try {
        const QString root = config() ? config()->configRoot() : QString();
        local = readConfigListByType(root + QStringLiteral("/category/category.json"));
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("【车辆类型对话框】本地车型文件读取失败: ") + QString::fromUtf8(e.what()));
    }
    // If reading the file threw, the list is still empty, and present() either keeps the cards on
    // screen or shows the failure view.
    present(local);
}

// Replaces the whole row of cards. It can run twice during one opening, for the stored list and
// then for the server's, so it has to leave the keyboard where the learner expects it.
void VehicleChooserDialog::present(const QList<VehicleType>& list) {
    if (list.isEmpty()) {
        // Nothing new to show: a list already on screen stays, else the learner is told and can retry.
        setState(_shown.isEmpty() ? State::failed : State::list);
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    // Read before the old cards are hidden, because hiding the focused widget moves the focus. It
    // is true when the focus is nowhere, outside the dialog, on the dialog itself, on the close
    // button or on an old card.
    const bool keyboardOnCards = !focus || focus == _close || focus == this || !isAncestorOf(focus) ||
                                 focus->parentWidget() == _cardRow;
    for (TapButton* card : std::as_const(_cards)) {
        // Deletion waits for the event loop, so the old cards are hidden at once; a hidden widget
        // takes no room in the layout beside the new ones.
        card->hide();
        card->deleteLater();
    }
    _cards.clear();
    // _shown and _cards must stay in step: choose() uses a card's position as the index into
    // _shown.
    _shown = list;
    int current = -1; // the id of the current vehicle type; -1 when there is none
    if (config() && config()->currentLicenseType() && config()->currentLicenseType()->id)
        current = *config()->currentLicenseType()->id;
    for (int i = 0; i < list.size(); ++i) {
        // A listed type without an id is not marked, as an empty optional equals no number. If two
        // types share the current id, both are marked and the later one gets the keyboard below.
        const bool selected = current >= 0 && list[i].id == current;
        auto* face = new VehicleCardFace(list[i], i, selected, nullptr);
        auto* card = new TapButton(
            face, [this, i] { choose(i); }, _cardRow);
        card->setObjectName(QStringLiteral("vehicleCard_%1").arg(i));
        card->setAccessibleName(face->name());
        // These properties are what isCardSelected(), cardName(), cardBadge() and
        // isCardRightToLeft() read back, so their names must match there.
        card->setProperty("selected", selected);
        card->setProperty("vehicleName", face->name());
        card->setProperty("badge", face->badge());
        card->setProperty("rightToLeft", !chinese());
        card->setFixedHeight(theme::scaled(kCardHeightUnits));
        card->setNormalDecoration(FrameDecoration{Qt::transparent, 3, theme::scaled(16), Qt::transparent});
        card->setFocusedDecoration(FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3,
                                                   theme::scaled(16), Qt::transparent});
        // Equal stretch shares the width evenly. Unscaled, 920 less two paddings of 24 leaves 872;
        // four cards with three gaps of 16 get (872 - 48) / 4 = 206 each.
        _cardLayout->addWidget(card, 1);
        _cards << card;
    }
    setState(State::list);
    // The keyboard starts on the current vehicle type (Enter keeps it, the arrows move on), unless the
    // learner has moved it elsewhere already. The new cards take it once they are shown.
    if (keyboardOnCards) {
        // Without a marked card the keyboard starts on the first one.
        int target = 0;
        for (int i = 0; i < _cards.size(); ++i)
            if (isCardSelected(i))
                target = i;
        // Another present() may delete this card before the timer fires, hence the guarded
        // pointer.
        QPointer<TapButton> card = _cards[target];
        QTimer::singleShot(0, this, [card] {
            if (card)
                card->setFocus(Qt::OtherFocusReason);
        });
    }
}

// The range test comes first, so an index outside the row gives false without touching the list.
// The three getters below follow the same pattern with an empty text or false.
bool VehicleChooserDialog::isCardSelected(int index) const {
    return index >= 0 && index < _cards.size() && _cards[index]->property("selected").toBool();
}

QString VehicleChooserDialog::cardName(int index) const {
    return index >= 0 && index < _cards.size() ? _cards[index]->property("vehicleName").toString()
                                               : QString();
}

QString VehicleChooserDialog::cardBadge(int index) const {
    return index >= 0 && index < _cards.size() ? _cards[index]->property("badge").toString() : QString();
}

bool VehicleChooserDialog::isCardRightToLeft(int index) const {
    return index >= 0 && index < _cards.size() && _cards[index]->property("rightToLeft").toBool();
}

QWidget* VehicleChooserDialog::closeButton() const {
    return _close;
}

QWidget* VehicleChooserDialog::retryButton() const {
    return _retry;
}

// A second tap while the dialog is closing is ignored, so the first choice stands. The type
// travels as a JSON object because the dialog's result is a QVariant.
void VehicleChooserDialog::choose(int index) {
    if (_closing || index < 0 || index >= _shown.size())
        return;
    closeDialog(this, _shown[index].toJson());
}

// Receives the keys that the focused child leaves unhandled.
void VehicleChooserDialog::keyPressEvent(QKeyEvent* event) {
    // Left and right move between the cards.
    const int step = event->key() == Qt::Key_Right ? 1 : event->key() == Qt::Key_Left ? -1 : 0;
    if (step != 0 && !_cards.isEmpty()) {
        int at = -1;
        for (int i = 0; i < _cards.size(); ++i)
            if (_cards[i]->hasFocus())
                at = i;
        // Stops at the ends instead of wrapping: with three cards, Right goes from 1 to 2 and then
        // stays at 2. If no card has the focus, either arrow goes to the first.
        const int next = at < 0 ? 0 : qBound(0, at + step, int(_cards.size()) - 1);
        _cards[next]->setFocus(Qt::TabFocusReason);
        // Accepted even at the end of the row, so the arrow does not travel on to the widgets
        // around the dialog.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<std::optional<VehicleType>> showVehicleChooser(QWidget* context) {
    // Named: a temporary with a destructor inside a co_await expression is not safe with GCC.
    const std::function<QWidget*()> builder = [] { return new VehicleChooserDialog; };
    const QColor barrier = theme::color::barrier; // black at 54 %
    const QVariant result = co_await showCustomDialog(context, builder, true, barrier);
    // A dialog closed without a choice brings no JSON object; the caller gets an empty optional
    // and can leave the current type as it is.
    if (!result.isValid() || result.typeId() != QMetaType::QJsonObject)
        co_return std::nullopt;
    // The type is rebuilt from the JSON, so a field reaches the caller only if toJson() writes it
    // and fromJson() reads it.
    co_return VehicleType::fromJson(result.toJsonObject());
}
