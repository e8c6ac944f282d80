#pragma once
// The one place that builds pages and decides where navigation goes. Pages ask to go somewhere
// through these calls (and await the result where there is one); no page includes another page.
#include "domain/exam_paper.h"
#include "domain/study_session.h"
#include "models/question_model.h"
#include "models/study_mode.h"
#include "models/subject_type.h"
#include "models/vehicle_type.h"
#include "services/question_pager.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>

namespace routes {
// The first page of the sign-in flow: the login page.
QWidget* newLoginPage();
// The page shown right after sign-in: loads the vehicle types, then opens home.
QWidget* newPostLoginPage();

// Shows the login page alone: every other page and every open dialog is removed.
void showLoginAlone(QWidget* context);
// Replaces the page holding `from` with the post-login page (after a successful sign-in).
void replaceWithPostLogin(QWidget* from);
// Replaces the page holding `from` with the home page, without animation.
void replaceWithHome(QWidget* from);

// The special study pages the home screen opens, each pushed over the page holding `context`:
// - the page of a study mode: 满分学习 (fullScore) and 注销恢复 (licenseRestore) open their bank's page,
//   settled on the category of the current vehicle type; 三力题库 (threeAbility) opens the three-ability
//   test page. The home screen calls it from the 三力题库 entry, and from the 专项练习 entry while a
//   special bank (rather than a subject) is chosen.
void openStudyMode(QWidget* context, StudyMode mode);
// - 专项练习 of `subject`: one tile per question type (单选题, 判断题, 多选题 for subject 4, 图片题);
//   the home screen's 专项练习 entry while a subject is chosen.
void openQuestionTypes(QWidget* context, SubjectType subject);
// - the traffic-sign browser (图标技巧 entry).
void openTrafficSigns(QWidget* context);

// Opens the practice page of a `session` over the page holding `context` (or in its place when
// `replace`), working on `questions`, which the caller shares and guarantees not to be empty. Completes
// when the practice page has closed.
QCoro::Task<void> openPractice(QWidget* context, StudySession session, SubjectType subject,
                               VehicleType vehicle, std::shared_ptr<QuestionList> questions,
                               bool replace = false, PracticeOptions options = {});

// Opens the mock exam page over the page holding `context` (or in its place when `replace`) with the
// paper made of `questions` (not empty) under the exam's `setting`. Completes when the exam page is
// gone (left, or replaced by its result page).
QCoro::Task<void> openExam(QWidget* context, SubjectType subject, VehicleType vehicle,
                           ExamSettingModel setting, QuestionList questions, bool replace = false);
// Replaces the exam page holding `context` with the result page of `outcome`.
void replaceWithExamResult(QWidget* context, ExamOutcome outcome);

// Opens "学习记录", the learner's progress for `subject` and `vehicle`, over the page holding `context`.
void openProgress(QWidget* context, SubjectType subject, VehicleType vehicle);
} // namespace routes
