#pragma once
// Spaced review of the wrong book (Leitner boxes). A question that enters the wrong book starts in box 1
// and is due a day later; a right answer in review moves it up one box (due after 1, 2, 4, 8, 16 days for
// boxes 1..5), a wrong answer puts it back in box 1, and only a right answer in the last box takes it out
// of the wrong book.
#include <QDateTime>
#include <QList>

struct ReviewCard {
    int questionId = 0;
    int box = 1; // 1..kBoxCount
    QDateTime due;
};

namespace review_schedule {
inline constexpr int kBoxCount = 5;

// Days a question waits in `box` before it is due again.
int intervalDays(int box);
// The card of a question that has just entered the wrong book.
ReviewCard enter(int questionId, const QDateTime& now);
// Applies one answer given in review; returns false when the question leaves the wrong book (a right
// answer in the last box), true when it stays (with its new box and due time).
bool answer(ReviewCard& card, bool right, const QDateTime& now);
// Due at `now` or earlier, or at any time today when `wholeDay`.
bool isDue(const ReviewCard& card, const QDateTime& now, bool wholeDay = true);
// The ids due today, the longest overdue first (ties by id).
QList<int> dueIds(QList<ReviewCard> cards, const QDateTime& now);
} // namespace review_schedule
