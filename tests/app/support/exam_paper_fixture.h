#pragma once
// Exam papers for the tests of the mock exam screens: true/false questions first, then single choice,
// then multiple choice, as the exam starter assembles them, in our own wording. Every question's right
// answer is A (true/false and single choice) or A|C (multiple choice).
#include "models/exam_setting_model.h"
#include "models/question_model.h"
#include "models/subject_type.h"
#include "models/vehicle_type.h"
#include "vehicles.h"

namespace exam_fixture {

inline const char* const kTopics[] = {
    "夜间在没有路灯的道路上行驶",
    "雨天通过积水路段",
    "在高速公路上发生故障",
    "驾驶机动车通过铁路道口",
    "遇到前方路口交通阻塞",
    "在没有中心线的道路上会车",
    "进入环形路口",
    "雾天能见度低于五十米",
};

inline QString topic(int i) {
    return QString::fromUtf8(kTopics[i % int(std::size(kTopics))]);
}

inline QuestionModel trueFalse(int id, int i) {
    QuestionModel q;
    q.id = id;
    q.type = QStringLiteral("2");
    q.right = QStringLiteral("A");
    q.question = topic(i) + QStringLiteral("时，应当降低车速，谨慎驾驶。");
    q.explain = QStringLiteral("题中有“谨慎驾驶”。这种情形下减速慢行是对的。");
    return q;
}

inline QuestionModel singleChoice(int id, int i) {
    QuestionModel q;
    q.id = id;
    q.type = QStringLiteral("1");
    q.right = QStringLiteral("A");
    q.question = topic(i) + QStringLiteral("时，下列哪种做法是正确的？");
    q.a = QStringLiteral("减速慢行，注意观察");
    q.b = QStringLiteral("加速尽快通过");
    q.c = QStringLiteral("鸣喇叭催促前车");
    q.d = QStringLiteral("紧跟前车行驶");
    q.explain = QStringLiteral("题中有“正确”。减速观察最稳妥，选A。");
    return q;
}

inline QuestionModel multipleChoice(int id, int i) {
    QuestionModel q;
    q.id = id;
    q.type = QStringLiteral("3");
    q.right = QStringLiteral("A|C");
    q.question = topic(i) + QStringLiteral("时，以下哪些做法是正确的？");
    q.a = QStringLiteral("开启危险报警闪光灯");
    q.b = QStringLiteral("在车道内停车等候");
    q.c = QStringLiteral("与前车保持足够的安全距离");
    q.d = QStringLiteral("频繁变更车道");
    q.explain = QStringLiteral("题中有“哪些”。开灯示警并保持距离，选AC。");
    return q;
}

// `trueFalseCount` true/false questions, then `singleCount` single choice, then `multipleCount` multiple
// choice; ids from `firstId` on.
inline QuestionList paper(int trueFalseCount, int singleCount, int multipleCount, int firstId = 1001) {
    QuestionList list;
    int id = firstId;
    for (int i = 0; i < trueFalseCount; ++i)
        list << trueFalse(id++, i);
    for (int i = 0; i < singleCount; ++i)
        list << singleChoice(id++, i);
    for (int i = 0; i < multipleCount; ++i)
        list << multipleChoice(id++, i);
    return list;
}

inline ExamSettingModel setting(int minutes = 45) {
    ExamSettingModel s;
    s.id = 1;
    s.categoryId = 1;
    s.kemu = QStringLiteral("1");
    s.examMinutes = minutes;
    s.passScore = 90;
    s.trueFalsePoints = 1;
    s.singleChoicePoints = 1;
    s.multipleChoicePoints = 2;
    return s;
}

inline VehicleType car() {
    return smallCar();
}

inline const SubjectType kSubjectOne{QStringLiteral("1"), QStringLiteral("科目一")};

} // namespace exam_fixture
