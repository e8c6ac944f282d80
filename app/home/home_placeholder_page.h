#pragma once
// Stand-in for the home screen until it is built: who is signed in, the vehicle type being studied,
// "顺序练习" (the subject-1 questions of that vehicle type in the practice page) and "退出登录".
#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;

class HomePlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit HomePlaceholderPage(QWidget* parent = nullptr);
    ~HomePlaceholderPage() override;
    QCoro::Task<void> logout();
    // Loads the subject-1 questions of the current vehicle type and practises them in order; "暂无题目"
    // when there are none. A second press while they load does nothing.
    QCoro::Task<void> startSequentialPractice();
    QPushButton* practiceButton() const { return _practiceButton; }

private:
    void refresh();
    QLabel* _user;
    QLabel* _vehicle;
    QPushButton* _practiceButton;
    bool _loadingPractice = false;
};
