#pragma once
// The form inside the login page: account, password, the remember box, the login and register
// buttons. Private to the sign-in screens.
#include <QCoroTask>
#include <QWidget>
#include <functional>

class BusyButton;
class LabeledField;
class QCheckBox;
class QPushButton;

class LoginForm : public QWidget {
    Q_OBJECT
public:
    explicit LoginForm(std::function<void()> onSignedIn, QWidget* parent = nullptr);
    ~LoginForm() override;

    QCoro::Task<void> login();
    QCoro::Task<void> openRegistration();
    QCoro::Task<void> loadRegistrationSwitch();
    QCoro::Task<void> loadRemembered();
    void message(const QString& text);

    bool loading() const { return _loading; }
    bool registrationEnabled() const { return _registrationEnabled; }
    bool remember() const { return _remember; }

private:
    void setLoading(bool loading);
    void setRemember(bool remember);
    void applyRegistrationEnabled();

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
