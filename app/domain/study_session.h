#pragma once
// What a practice or exam session is. The kind decides the page's title and how the session keeps its
// records; both hang off one table (studySessionRules), so a new kind is one row.
#include <QString>

enum class StudySession {
    untitled,        // a special bank's own practice (its page names the bank)
    mockExam,        // 模拟考试
    sequential,      // 顺序练习: the whole bank in order
    wrongBook,       // 我的错题
    collection,      // 我的收藏
    random,          // 随机练习
    selected,        // 精选题库
    review,          // 错题复习: the wrong book, due questions first, answers move them through the boxes
    category,        // one category tile of home
    questionType,    // one question-type tile of 专项练习
    specialSelected, // a special bank's selected questions
    specialPractice, // a special bank's practice
    specialMock,     // a special bank's mock exam
    threeAbility,    // the three-ability practice
    wrongRetry,      // the wrong answers of a finished mock exam, practised again
};

struct StudySessionRules {
    // Message key of the page title; empty for no title.
    const char* titleKey;
    // Opens one of the learner's own lists (loaded by list mode, its waiting changes sent first).
    bool learnerList;
    // Answers move wrong-book questions through the review boxes.
    bool reviewsWrongBook;
};

StudySessionRules studySessionRules(StudySession session);
// The message key of the session's title ("" for none).
QString studySessionTitleKey(StudySession session);
