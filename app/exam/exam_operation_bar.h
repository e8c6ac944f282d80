#pragma once
// The exam terminal's operation bar: two hint lines for the current question at the leading side
// ("操作提示：" with its type, and what to do), and "交卷" at the trailing side.
#include <QWidget>

class TapButton;
namespace exam_parts {
class PlainTextLine;
}

class ExamOperationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeightUnits = 40;

    explicit ExamOperationBar(QWidget* parent = nullptr);
    ~ExamOperationBar() override;

    // The hints for a question of `type` ("1", "2", "3"; "" when there is none) with type text `typeText`.
    void setQuestionType(const QString& type, const QString& typeText);
    QString typeLine() const;
    QString hintLine() const;
    TapButton* submitButton() const { return _submit; }
    void applyScale();

signals:
    void submitClicked();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    exam_parts::PlainTextLine* _typeLine;
    exam_parts::PlainTextLine* _hintLine;
    TapButton* _submit;
};
