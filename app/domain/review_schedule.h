#pragma once
// Spaced review of the wrong book (Leitner boxes). A question that enters the wrong book starts in box 1
// and is due a day later; a right answer in review moves it up one box (due after 1, 2, 4, 8, 16 days for
// boxes 1..5), a wrong answer puts it back in box 1, and only a right answer in the last box takes it out
// of the wrong book.
#include <QDateTime>
#include <QList>
#include <optional>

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
// One answer given in review to question `questionId` of the wrong book whose card is `card` (none when
// it has none yet: it enters box 1 first). The card it keeps afterwards, or none when the answer takes
// it out of the wrong book. The study history and the practice session both decide through this.
std::optional<ReviewCard> afterReviewAnswer(std::optional<ReviewCard> card, int questionId, bool right,
                                            const QDateTime& now);
// Due at `now` or earlier, or at any time today when `wholeDay`.
bool isDue(const ReviewCard& card, const QDateTime& now, bool wholeDay = true);
// The ids due today, the longest overdue first (ties by id).
QList<int> dueIds(QList<ReviewCard> cards, const QDateTime& now);
// The order a review goes through the wrong book `bookIds`: its questions due today first (the longest
// overdue first), then the rest in the book's own order. Cards of questions no longer in the book are
// ignored.
QList<int> reviewOrder(const QList<int>& bookIds, const QList<ReviewCard>& cards, const QDateTime& now);
// How many questions of `bookIds` are due today.
int dueCount(const QList<int>& bookIds, const QList<ReviewCard>& cards, const QDateTime& now);
} // namespace review_schedule
