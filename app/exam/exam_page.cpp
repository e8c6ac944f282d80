#include "exam/exam_page.h"

#include "exam/exam_controller.h"

ExamPage::ExamPage(SubjectType subject, ConfigItemModel vehicle, ExamSettingModel setting,
                   QuestionList questions, AudioPlayer* audioPlayer, QWidget* parent)
    : QWidget(parent) {
    const ExamSettingModel paper = paperSetting(setting, questions);
    _controller = new ExamController(this, std::move(subject), std::move(vehicle), paper,
                                     std::move(questions), audioPlayer, this);
}

ExamPage::~ExamPage() = default;
