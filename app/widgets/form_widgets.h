#pragma once
// The text fields and buttons of the sign-in screens: labelled, rounded fields with a leading icon,
// a filled button that can show a spinner instead of its text, and Enter for focused buttons.
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QToolButton;
class QVBoxLayout;
class Spinner;

class LabeledField : public QWidget {
    Q_OBJECT
public:
    LabeledField(const QString& label, const QString& hint, const QString& iconPath, bool obscured,
                 QWidget* parent = nullptr);
    QLineEdit* edit() const { return _edit; }
    QString text() const { return _edit->text(); }
    void setText(const QString& t) { _edit->setText(t); }
    // The caption above the field and the hint inside it (a language switch sets them again).
    void setTexts(const QString& label, const QString& hint);
    // Adds the eye button that shows or hides an obscured text. It sits at the trailing end of the
    // field and is reachable with Tab (not with a click, so the caret stays in the field).
    void addVisibilityToggle();
    QToolButton* visibilityToggle() const { return _toggle; }
    bool isObscured() const { return _edit->echoMode() != QLineEdit::Normal; }
    void setObscured(bool obscured);
    // Sizes and fonts at `factor` times the design (1 = as designed).
    void applyScale(double factor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeToggle();

    QVBoxLayout* _layout;
    QLabel* _caption;
    QLineEdit* _edit;
    QToolButton* _toggle = nullptr;
};

class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString& text, QWidget* parent = nullptr);
    void setBusy(bool busy);
    // The text shown while not busy.
    void setLabel(const QString& text);
    bool isBusy() const { return _busy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString _text;
    bool _busy = false;
    Spinner* _spinner;
};

// Lets Enter and Return click `button` while it has the keyboard focus, as Space does. (Outside a
// QDialog, Qt's push buttons react to Space only.)
void clickOnEnter(QAbstractButton* button);
