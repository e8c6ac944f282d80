#pragma once
// The sign-in screen: account and password, the remembered login, and (when the server allows it)
// the registration dialog. A successful sign-in replaces it with the post-login page.
#include <QCoroTask>
#include <QJsonValue>
#include <QPointer>
#include <QWidget>

class LabeledField;
class BusyButton;
class QCheckBox;
class QPushButton;
class QLabel;

// Whether the settings answer's "register_enabled" value enables registration: true, 1 or "1".
bool registerEnabledValue(const QJsonValue& value);

class _LoginForm : public QWidget {
    Q_OBJECT
public:
    explicit _LoginForm(std::function<void()> onSignedIn, QWidget* parent = nullptr);
    ~_LoginForm() override;

    QCoro::Task<void> _login();
    QCoro::Task<void> _register();
    QCoro::Task<void> _loadRegisterSwitch();
    QCoro::Task<void> _loadRemembered();
    void message(const QString& text);

    bool loading() const { return _loading; }
    bool registrationEnabled() const { return _registrationEnabled; }
    bool remember() const { return _remember; }

private:
    void _setLoading(bool loading);
    void _setRemember(bool remember);
    void _applyRegistrationEnabled();

    std::function<void()> _onSignedIn;
    LabeledField* _account;
    LabeledField* _password;
    QCheckBox* _rememberBox;
    BusyButton* _loginButton;
    QWidget* _registerRow;
    QPushButton* _registerButton;
    bool _loading = false;
    bool _registrationEnabled = true;
    bool _remember = true;
};

class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);
    ~LoginPage() override;
    _LoginForm* form() const { return _form; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    _LoginForm* _form;
};

class _AccountRegisterDialog : public QWidget {
    Q_OBJECT
public:
    explicit _AccountRegisterDialog(QWidget* parent = nullptr);
    QCoro::Task<void> registerAccount();
    bool submitting() const { return _submitting; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void _setSubmitting(bool submitting);

    LabeledField* _account;
    LabeledField* _password;
    LabeledField* _confirm;
    QPushButton* _cancel;
    BusyButton* _submit;
    bool _submitting = false;
};

// Asks the server whether registration is open, then shows the registration dialog. True when an
// account was registered and signed in.
QCoro::Task<bool> showAccountRegisterDialog(QWidget* context);
