#pragma once
// Shown right after sign-in: loads the vehicle types, picks the current one and opens the home page.
#include <QCoroTask>
#include <QWidget>

class PostLoginPage : public QWidget {
    Q_OBJECT
public:
    explicit PostLoginPage(QWidget* parent = nullptr);
    ~PostLoginPage() override;

private:
    QCoro::Task<void> openHome();
};
