#pragma once
// The result of a handed-in mock exam: pass or fail, the score against the paper's full mark and pass
// mark, time used and wrong answers, and the ways on: retry this exam's wrong questions, sit the same
// paper again, or go home. The record was stored at hand-in; this page only shows it.
#include "exam/exam_paper.h"

#include <QWidget>

class ExamResultPage : public QWidget {
    Q_OBJECT
public:
    explicit ExamResultPage(ExamOutcome outcome, QWidget* parent = nullptr);
    ~ExamResultPage() override;

    const ExamOutcome& outcome() const { return _outcome; }

private:
    ExamOutcome _outcome;
};
