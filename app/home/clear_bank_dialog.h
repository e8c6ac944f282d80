#pragma once
// The question before the local question bank is emptied: what it takes on this machine, that offline
// study needs it downloaded again, "清除" and "取消". Escape or a click outside means "取消".
#include <QCoroTask>
#include <QString>
#include <QWidget>

class QLabel;
class TapButton;

class ClearBankDialog : public QWidget {
    Q_OBJECT
public:
    // `sizeText`: the disk use as shown ("12.3 MB").
    explicit ClearBankDialog(const QString& sizeText, QWidget* parent = nullptr);
    TapButton* confirmButton() const { return _confirm; }
    TapButton* cancelButton() const { return _cancel; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* _title;
    QLabel* _body;
    TapButton* _confirm;
    TapButton* _cancel;
};

// Opens the question over the window of `context`; completes with true for "清除".
QCoro::Task<bool> confirmClearBank(QWidget* context, QString sizeText);
