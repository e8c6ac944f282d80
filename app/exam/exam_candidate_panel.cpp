/*
 * Builds and paints the candidate column: a fixed-height box at the top and bottom, and between
 * them a scrollable box that takes the remaining height. The constructor creates the widgets, then
 * fills in the texts, sets the time to zero and applies the scale, in that order, since all three
 * steps need the finished labels. Afterwards the owner pushes in new seconds, a changed user or a
 * new scale. The text lines paint themselves and fit their text to their width while painting, so
 * a new text needs a repaint but no new layout.
 */
#include "exam/exam_candidate_panel.h"

#include "exam/exam_look_p.h"
#include "generated/intl/l10n.h"
#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "utils/common_util.h"
#include "utils/registry.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

using namespace exam_look;
using exam_parts::PlainTextLine;

namespace {
// These sizes are in theme units and become pixels through the theme's scale functions when they
// are used.
constexpr double kGapUnits = 4;
constexpr double kPaddingUnits = 4;
constexpr double kLineFontUnits = 10;
constexpr double kLineHeight = 1.3; // times the font size
constexpr double kMinAvatarUnits = 16;
constexpr double kMaxAvatarUnits = 52;

// A box of the panel: the panel colour inside a grey border.
class PanelBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        // The exam body's colour shows through: only the border is drawn.
        QPainter p(this);
        const double line = qMax(1.0, theme::scaledExact(kPanelBorderUnits));
        p.setPen(QPen(panelBorder, line));
        // A pen is centred on its path, so the rectangle is moved in by half the line width. A 2
        // pixel border is inset by 1 and lies wholly inside the widget; without this its outer
        // half would be cut off.
        p.drawRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2));
    }
};

// A white person on a light blue disc.
class AvatarView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The shorter side sets the disc, which is centred, so it stays round in a widget that is
        // not square.
        const double side = qMin(width(), height());
        const QRectF disc((width() - side) / 2, (height() - side) / 2, side, side);
        QPainterPath circle;
        circle.addEllipse(disc);
        p.fillPath(circle, avatarFill);
        // The clip cuts the shoulders to the disc. With a radius of 20 the body ellipse runs from
        // 4 to 28 below the centre, while the disc ends at 20.
        p.setClipPath(circle);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::color::examOnFill);
        const QPointF c = disc.center();
        const double r = side / 2;
        p.drawEllipse(QPointF(c.x(), c.y() - r * 0.22), r * 0.3, r * 0.3);
        p.drawEllipse(QRectF(c.x() - r * 0.62, c.y() + r * 0.2, r * 1.24, r * 1.2));
    }
};

// The middle box's content: caption, avatar and the four lines, the avatar as large as the room allows.
class CandidateInfo : public QWidget {
public:
    CandidateInfo(PlainTextLine* caption, QWidget* avatar, QList<PlainTextLine*> lines, QWidget* parent)
        : QWidget(parent), _caption(caption), _avatar(avatar), _lines(std::move(lines)) {
        // The widgets arrive without a parent and are adopted here, so they are deleted with this
        // one. They are placed by resizeEvent, not by a layout.
        _caption->setParent(this);
        _avatar->setParent(this);
        for (PlainTextLine* line : _lines)
            line->setParent(this);
    }

    int lineHeight() const { return qMax(1, qRound(theme::fontExact(kLineFontUnits) * kLineHeight)); }
    // The height of everything but the avatar: padding above and below, the caption and the lines
    // at equal height, and a 3 unit gap on each side of the avatar. It must match the steps of y
    // in resizeEvent, or the last line would be cut off or leave a gap.
    int fixedHeight() const {
        const int padding = theme::scaled(kPaddingUnits);
        return 2 * padding + lineHeight() * (1 + int(_lines.size())) + 2 * theme::scaled(3);
    }
    // The scroll area does not squeeze its content below this height, so a low window scrolls
    // instead of overlapping the lines. The width of 1 lets the content follow the viewport.
    QSize minimumSizeHint() const override { return {1, fixedHeight() + theme::scaled(kMinAvatarUnits)}; }
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int padding = theme::scaled(kPaddingUnits);
        const int inner = qMax(1, width() - 2 * padding);
        const int line = lineHeight();
        // The avatar gets the height the fixed parts leave over. At scale 1, 30 spare pixels give
        // 30, 80 are capped at 52, and 10 are raised to 16; the inner width is a further upper
        // limit.
        const int avatar = std::clamp(height() - fixedHeight(), theme::scaled(kMinAvatarUnits),
                                      qMin(inner, theme::scaled(kMaxAvatarUnits)));
        int y = padding;
        _caption->setGeometry(padding, y, inner, line);
        y += line + theme::scaled(3);
        _avatar->setGeometry((width() - avatar) / 2, y, avatar, avatar);
        y += avatar + theme::scaled(3);
        for (PlainTextLine* l : _lines) {
            l->setGeometry(padding, y, inner, line);
            y += line;
        }
    }

private:
    PlainTextLine* _caption;
    QWidget* _avatar;
    QList<PlainTextLine*> _lines;
};

} // namespace

// ---------------------------------------------------------------- PlainTextLine

namespace exam_parts {

PlainTextLine::PlainTextLine(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PlainTextLine::setText(const QString& text) {
    // An unchanged text causes no repaint, so callers may set it as often as they like.
    if (text == _text)
        return;
    _text = text;
    // The size hint follows the text, but the owners give these lines fixed places: nothing to lay out.
    update();
}

QString PlainTextLine::shownText() const {
    QString line = _text;
    // A line break would start a second line in drawText, so it is drawn as a space. text() still
    // returns the original.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // With shrinking on, the whole text is returned, because paintEvent makes the font fit
    // instead.
    return _shrink ? line : fontMetrics().elidedText(line, Qt::ElideRight, width());
}

void PlainTextLine::setColor(const QColor& color) {
    if (color == _color)
        return;
    _color = color;
    update();
}

void PlainTextLine::setBackground(const QColor& color) {
    _background = color;
    // The attribute promises Qt that this widget covers all its pixels, so nothing beneath it is
    // drawn first. It is set just for a fully opaque colour; with a translucent one the previous
    // text would show through.
    setAttribute(Qt::WA_OpaquePaintEvent, color.alpha() == 255);
    update();
}

void PlainTextLine::setAlignment(Qt::Alignment alignment) {
    _alignment = alignment;
    update();
}

void PlainTextLine::setShrinkToFit(bool shrink) {
    _shrink = shrink;
    update();
}

QSize PlainTextLine::sizeHint() const {
    // Two spare pixels beyond the measured advance keep the text from being elided at exactly its
    // own width.
    return {fontMetrics().horizontalAdvance(_text) + 2, fontMetrics().height()};
}

QSize PlainTextLine::minimumSizeHint() const {
    // No narrower than the ellipsis, the least that an elided line can show.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2, fontMetrics().height()};
}

void PlainTextLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (_background.alpha() > 0)
        p.fillRect(rect(), _background);
    // The smaller size is set on a copy. The widget's own font stays as applyScale set it, so
    // shrinking does not add up over repaints and the text grows back when there is room.
    QFont f = font();
    if (_shrink) {
        const int advance = QFontMetrics(f).horizontalAdvance(_text);
        // The size is scaled by width over advance: a 12 pixel font whose text needs 120 pixels in
        // a width of 90 is drawn at 9. A font set in points reports a pixel size of -1 and is left
        // as it is.
        if (advance > width() && advance > 0 && f.pixelSize() > 0)
            f.setPixelSize(qMax(1, f.pixelSize() * width() / advance));
    }
    p.setFont(f);
    p.setPen(_color);
    // drawText gets the alignment already mirrored, so a left-aligned line moves to the right edge
    // in a right-to-left layout.
    p.drawText(rect(), int(QStyle::visualAlignment(layoutDirection(), _alignment)), shownText());
}

} // namespace exam_parts

// ---------------------------------------------------------------- ExamCandidatePanel

ExamCandidatePanel::ExamCandidatePanel(const VehicleType& vehicle, const SubjectType& subject,
                                       QWidget* parent)
    : QWidget(parent), _vehicleName(vehicleName(vehicle)), _subjectText(subjectText(subject)) {
    setObjectName(QStringLiteral("examCandidatePanel"));

    _top = new PanelBox(this);
    _hall = new PlainTextLine(_top);
    _hall->setColor(caption);
    _desk = new PlainTextLine(_top);
    _desk->setColor(candidateText);
    for (PlainTextLine* line : {_hall, _desk}) {
        line->setAlignment(Qt::AlignCenter);
        line->setShrinkToFit(true);
    }
    auto* topColumn = new QVBoxLayout(_top);
    topColumn->setSpacing(0);
    // Equal stretches above and below keep the two lines centred in the fixed box.
    topColumn->addStretch(1);
    topColumn->addWidget(_hall);
    topColumn->addWidget(_desk);
    topColumn->addStretch(1);

    auto* middleBox = new PanelBox(this);
    _middleScroll = new QScrollArea(middleBox);
    _middleScroll->setObjectName(QStringLiteral("candidateInfoScroll"));
    makePlainScroller(_middleScroll);
    // Lets the scroll area stretch the content to the viewport. CandidateInfo turns that extra
    // height into a larger avatar.
    _middleScroll->setWidgetResizable(true);
    _middleScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The caption, avatar and lines get no parent yet; CandidateInfo takes them over below.
    _infoCaption = new PlainTextLine;
    _infoCaption->setColor(caption);
    _infoCaption->setAlignment(Qt::AlignCenter);
    _infoCaption->setShrinkToFit(true);
    _avatar = new AvatarView;
    _avatar->setObjectName(QStringLiteral("candidateAvatar"));
    // The order is fixed as name, gender, type, subject: retranslate, refreshCandidate and the
    // text getters reach the lines by index.
    for (int i = 0; i < 4; ++i) {
        auto* line = new PlainTextLine;
        line->setColor(candidateText);
        _lines << line;
    }
    _lines[0]->setObjectName(QStringLiteral("candidateName"));
    _middle = new CandidateInfo(_infoCaption, _avatar, _lines, nullptr);
    setScrollContent(_middleScroll, _middle);
    auto* middleColumn = new QVBoxLayout(middleBox);
    middleColumn->addWidget(_middleScroll);

    _bottom = new PanelBox(this);
    _remainingCaption = new PlainTextLine(_bottom);
    _remaining = new PlainTextLine(_bottom);
    _remaining->setObjectName(QStringLiteral("remainingTime"));
    // Minutes and seconds read left to right in every language.
    _remaining->setLayoutDirection(Qt::LeftToRight);
    // Opaque: the time redraws alone every second.
    _remaining->setBackground(panelBackground);
    for (PlainTextLine* line : {_remainingCaption, _remaining}) {
        line->setAlignment(Qt::AlignCenter);
        line->setShrinkToFit(true);
    }
    auto* bottomColumn = new QVBoxLayout(_bottom);
    bottomColumn->setSpacing(0);
    bottomColumn->addStretch(1);
    bottomColumn->addWidget(_remainingCaption);
    bottomColumn->addWidget(_remaining);
    bottomColumn->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_top);
    // The one item with a stretch, so the middle box takes up the height that the other two leave.
    column->addWidget(middleBox, 1);
    column->addWidget(_bottom);

    retranslate();
    setRemainingSeconds(0);
    applyScale();
}

void ExamCandidatePanel::retranslate() {
    //% "澄川考场"
    _hall->setText(qtTrId("exam_hall_name"));
    //% "第01考台"
    _desk->setText(qtTrId("exam_simulated_desk_tip"));
    //% "考生信息"
    _infoCaption->setText(qtTrId("exam_simulated_student_info"));
    //% "剩余时间"
    _remainingCaption->setText(qtTrId("exam_simulated_left_time"));
    //% "性别：  男"
    _lines[1]->setText(qtTrId("exam_candidate_gender_line"));
    //% "类型：  %1"
    _lines[2]->setText(qtTrId("exam_candidate_type_line").arg(_vehicleName));
    //% "科目：  %1"
    _lines[3]->setText(qtTrId("exam_candidate_subject_line").arg(_subjectText));
    // The time label shows bare digits, so a screen reader gets the caption as its name and the
    // spoken time as its description from setRemainingSeconds.
    _remaining->setAccessibleName(_remainingCaption->text());
    refreshCandidate();
}

QString ExamCandidatePanel::vehicleName(const VehicleType& vehicle) {
    const QString name = vehicle.name.value_or(QString());
    const QString ugName = vehicle.ugName.value_or(QString()).trimmed();
    // Without a registered ConfigProvider the Chinese name is used. With another interface
    // language, a blank ugName also falls back to it.
    const auto* config = Registry::find<ConfigProvider>();
    const bool chinese = !config || config->isChinese();
    return chinese || ugName.isEmpty() ? name : ugName;
}

ExamCandidatePanel::~ExamCandidatePanel() = default;

QString ExamCandidatePanel::candidateName(const std::optional<UserInfoItemModel>& user) {
    if (user) {
        // The name is trimmed before the test, so a nickname of spaces counts as missing and the
        // user name is tried next.
        const QString nickname = user->nickname.value_or(QString()).trimmed();
        if (!nickname.isEmpty())
            return nickname;
        const QString username = user->username.value_or(QString()).trimmed();
        if (!username.isEmpty())
            return username;
    }
    return QStringLiteral("XXX");
}

QString ExamCandidatePanel::subjectText(const SubjectType& subject) {
    const S& s = S::current();
    if (subject.exam == QLatin1String("1"))
        return s.subject1();
    if (subject.exam == QLatin1String("2"))
        return s.subject2();
    if (subject.exam == QLatin1String("3"))
        return s.subject3();
    if (subject.exam == QLatin1String("4"))
        return s.subject4();
    return {};
}

void ExamCandidatePanel::refreshCandidate() {
    // The provider may not be registered; the line then shows the "XXX" placeholder, as it does
    // without user data.
    const UserProvider* users = Registry::find<UserProvider>();
    //% "姓名：  %1"
    _lines[0]->setText(
        qtTrId("exam_candidate_name_line")
            .arg(candidateName(users ? users->userInfo() : std::optional<UserInfoItemModel>())));
}

void ExamCandidatePanel::setRemainingSeconds(int seconds) {
    // Negative values are shown as zero. For 125 seconds the spoken text gets 2 minutes and 5
    // seconds.
    seconds = qMax(0, seconds);
    _remaining->setText(formatDuration(std::chrono::seconds(seconds)));
    // What a screen reader says: whole minutes and seconds.
    //% "%1 分 %2 秒"
    _remaining->setAccessibleDescription(qtTrId("exam_remaining_spoken").arg(seconds / 60).arg(seconds % 60));
}

QString ExamCandidatePanel::nameLine() const {
    return _lines[0]->text();
}
QString ExamCandidatePanel::genderLine() const {
    return _lines[1]->text();
}
QString ExamCandidatePanel::typeLine() const {
    return _lines[2]->text();
}
QString ExamCandidatePanel::subjectLine() const {
    return _lines[3]->text();
}
QString ExamCandidatePanel::remainingText() const {
    return _remaining->text();
}

// Sets the pixel sizes and fonts that depend on the scale, and must run again when the scale
// changes. It can be repeated freely, since each value is computed from units and not from the
// previous size.
void ExamCandidatePanel::applyScale() {
    setFixedWidth(theme::scaled(kWidthUnits));
    // The cast relies on the constructor having installed a QVBoxLayout on the panel.
    static_cast<QVBoxLayout*>(layout())->setSpacing(theme::scaled(kGapUnits));
    const int box = theme::scaled(kBoxHeightUnits);
    // The margins start from the same border width that PanelBox paints, so the content does not
    // cover the frame.
    const int border = qMax(1, qRound(theme::scaledExact(kPanelBorderUnits)));
    for (QWidget* w : {_top, _bottom}) {
        w->setFixedHeight(box);
        w->layout()->setContentsMargins(border + theme::scaled(2), border, border + theme::scaled(2), border);
    }
    // The middle box has no member of its own and is reached as the scroll area's parent.
    _middleScroll->parentWidget()->layout()->setContentsMargins(border, border, border, border);

    const auto lineFont = [this](PlainTextLine* line, double units, QFont::Weight weight) {
        line->setFont(theme::font(this, units, weight));
        // The line heights use the same factor as CandidateInfo::lineHeight, so all three boxes
        // have the same line spacing.
        line->setFixedHeight(qMax(1, qRound(theme::fontExact(units) * kLineHeight)));
    };
    lineFont(_hall, 12, QFont::Bold);
    lineFont(_desk, 13, QFont::Bold);
    lineFont(_remainingCaption, 12, QFont::Bold);
    lineFont(_remaining, 12, QFont::Bold);
    // The middle lines get just a font here; CandidateInfo gives them their height when it places
    // them.
    _infoCaption->setFont(theme::font(this, kLineFontUnits, QFont::Bold));
    for (PlainTextLine* line : _lines)
        line->setFont(theme::font(this, kLineFontUnits));
    // The minimum height depends on the scale, so the scroll area has to ask for it again.
    _middle->updateGeometry();
}
