#pragma once
// The registration dialog: account, password and its confirmation; a successful registration signs
// the new account in.
#include <QCoroTask>
#include <QWidget>

class BusyButton;
class LabeledField;
class QPushButton;

// The dialog's content; shown through showRegistrationDialog.
class RegistrationDialog : public QWidget {
    Q_OBJECT
public:
    explicit RegistrationDialog(QWidget* parent = nullptr);
    QCoro::Task<void> registerAccount();
    bool submitting() const { return _submitting; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void setSubmitting(bool submitting);

    LabeledField* _account;
    LabeledField* _password;
    LabeledField* _confirm;
    QPushButton* _cancel;
    BusyButton* _submit;
    bool _submitting = false;
};

// Asks the server whether registration is open, then shows the registration dialog. True when an
// account was registered and signed in.
QCoro::Task<bool> showRegistrationDialog(QWidget* context);
