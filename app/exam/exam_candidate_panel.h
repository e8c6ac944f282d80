#pragma once
// The left column of the exam terminal: the exam hall and desk, the candidate's data with an avatar, and
// the time left, in the interface language (mirrored in right-to-left; the time itself reads left to
// right). Each second only the time label redraws.
#include "models/subject_type.h"
#include "models/user_info_item_model.h"
#include "models/vehicle_type.h"
#include "theme.h"

#include <QWidget>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace exam_parts {

// One line of plain text that ends with "…" when it does not fit, or is drawn smaller to fit. With an
// opaque background a change of text redraws this widget alone, not what lies under it.
class PlainTextLine : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    explicit PlainTextLine(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return _text; }
    // The text as drawn at the current width (elided).
    QString shownText() const;
    void setColor(const QColor& color);
    // Opaque when `color` is; transparent (the default) lets the parent show through.
    void setBackground(const QColor& color);
    void setAlignment(Qt::Alignment alignment);
    // Draw the text smaller rather than elide it when it does not fit.
    void setShrinkToFit(bool shrink);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _text;
    QColor _color = theme::color::examText;
    QColor _background = Qt::transparent;
    Qt::Alignment _alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool _shrink = false;
};

} // namespace exam_parts

class ExamCandidatePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidthUnits = 112;
    static constexpr double kBoxHeightUnits = 38;

    ExamCandidatePanel(const VehicleType& vehicle, const SubjectType& subject, QWidget* parent = nullptr);
    ~ExamCandidatePanel() override;

    // The name shown: the nickname, else the user name (each trimmed), else "XXX".
    static QString candidateName(const std::optional<UserInfoItemModel>& user);
    // "科目一" ... "科目四" for exams "1" ... "4" (in the interface language); "" for anything else.
    static QString subjectText(const SubjectType& subject);
    // The vehicle type's name in the interface language (the Chinese one when it has no other).
    static QString vehicleName(const VehicleType& vehicle);

    // The signed-in user's name again (read when the panel is built).
    void refreshCandidate();
    void setRemainingSeconds(int seconds);

    QString nameLine() const;
    QString genderLine() const;
    QString typeLine() const;
    QString subjectLine() const;
    QString remainingText() const;
    exam_parts::PlainTextLine* remainingLabel() const { return _remaining; }

    void applyScale();

private:
    void retranslate();

    QWidget* _top;
    exam_parts::PlainTextLine* _hall;
    exam_parts::PlainTextLine* _desk;
    QScrollArea* _middleScroll;
    QWidget* _middle;
    exam_parts::PlainTextLine* _infoCaption;
    QWidget* _avatar;
    QList<exam_parts::PlainTextLine*> _lines; // name, gender, type, subject
    QWidget* _bottom;
    exam_parts::PlainTextLine* _remainingCaption;
    exam_parts::PlainTextLine* _remaining;
    QString _vehicleName;
    QString _subjectText;
};
