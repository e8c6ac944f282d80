#pragma once
// The form inside the login page: account, password, the remember box, the login and register
// buttons. Private to the sign-in screens.
#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <utility>

class BusyButton;
class LabeledField;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace sign_in {
class IconTile;
}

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

    // Sizes and fonts at `factor` times the design (1 = as designed).
    void applyScale(double factor);
    double scaleFactor() const { return _factor; }
    // Puts the caret where the learner starts: in the account field, or in the password field when
    // the account is already filled in.
    void focusFirstField();

signals:
    // A row appeared or disappeared, so the form's natural height changed.
    void contentChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The texts in the language in force.
    void retranslate();
    void setLoading(bool loading);
    void setRemember(bool remember);
    void applyRegistrationEnabled();
    void addGap(double units);
    // The password field holds the remembered password: it stays masked until the learner replaces it.
    void holdRememberedPassword(const QString& password);
    void releaseRememberedPassword();
    // Empties the password field for good (nothing to undo).
    void clearPassword();

    std::function<void()> _onSignedIn;
    QVBoxLayout* _layout;
    QList<std::pair<QSpacerItem*, double>> _gaps;
    sign_in::IconTile* _tile;
    QLabel* _title;
    QLabel* _welcome;
    LabeledField* _account;
    LabeledField* _password;
    QCheckBox* _rememberBox;
    BusyButton* _loginButton;
    QWidget* _registerRow;
    QHBoxLayout* _registerLayout;
    QPushButton* _registerButton;
    double _factor = 0;
    bool _loading = false;
    bool _registrationEnabled = true;
    bool _remember = true;
    bool _holdsRememberedPassword = false;
};
