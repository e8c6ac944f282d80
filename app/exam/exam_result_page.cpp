#include "exam/exam_result_page.h"

ExamResultPage::ExamResultPage(ExamOutcome outcome, QWidget* parent)
    : QWidget(parent), _outcome(std::move(outcome)) {}

ExamResultPage::~ExamResultPage() = default;
