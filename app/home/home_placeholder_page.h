#pragma once
// Stand-in for the home screen until it is built: who is signed in, the vehicle type being studied,
// and "退出登录".
#include <QCoroTask>
#include <QWidget>

class QLabel;

class HomePlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit HomePlaceholderPage(QWidget* parent = nullptr);
    ~HomePlaceholderPage() override;
    QCoro::Task<void> logout();

private:
    void refresh();
    QLabel* _user;
    QLabel* _vehicle;
};
