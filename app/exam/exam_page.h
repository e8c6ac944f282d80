#pragma once
// The mock exam screen, laid out like the official exam terminal: the candidate panel (hall, desk,
// candidate, time left), the question with its answer row, the grid of all questions, the operation bar
// with "交卷", and the picture strip. The page owns its ExamController and forwards every tap to it; on
// hand-in the result page takes its place.
#include "exam/exam_paper.h"

#include <QWidget>

class AudioPlayer;
class ExamController;

class ExamPage : public QWidget {
    Q_OBJECT
public:
    // `setting` is the exam's setting; the page sits the paper made of `questions` (not empty), whose
    // counts and pass mark come from paperSetting. `audioPlayer` is for tests.
    ExamPage(SubjectType subject, ConfigItemModel vehicle, ExamSettingModel setting, QuestionList questions,
             AudioPlayer* audioPlayer = nullptr, QWidget* parent = nullptr);
    ~ExamPage() override;

    ExamController* controller() const { return _controller; }

private:
    ExamController* _controller;
};
