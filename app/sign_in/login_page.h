#pragma once
// The sign-in screen: account and password, the remembered login, and (when the server allows it)
// the registration dialog. A successful sign-in replaces it with the post-login page.
#include <QWidget>

class LoginForm;

class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);
    ~LoginPage() override;
    LoginForm* form() const { return _form; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LoginForm* _form;
};
