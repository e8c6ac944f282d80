#pragma once
// The text fields and buttons of the sign-in screens: labelled, rounded fields with a leading icon,
// a filled button that can show a spinner instead of its text.
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class QLabel;
class Spinner;

class LabeledField : public QWidget {
    Q_OBJECT
public:
    LabeledField(const QString& label, const QString& hint, const QString& iconPath, bool obscured,
                 QWidget* parent = nullptr);
    QLineEdit* edit() const { return _edit; }
    QString text() const { return _edit->text(); }
    void setText(const QString& t) { _edit->setText(t); }
    // Adds the eye button that shows or hides an obscured text.
    void addVisibilityToggle();
    bool isObscured() const { return _edit->echoMode() != QLineEdit::Normal; }
    void setObscured(bool obscured);

private:
    QLineEdit* _edit;
    QAction* _toggle = nullptr;
};

class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString& text, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString _text;
    bool _busy = false;
    Spinner* _spinner;
};
