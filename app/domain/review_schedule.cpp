/*
 * Moves cards between boxes and puts the wrong book in review order. enter and answer set the box
 * and the due time together, and afterReviewAnswer joins them for questions with or without a
 * card. dueIds sorts and filters the cards; reviewOrder and dueCount then match its ids against
 * the book. Nothing is stored here, so the caller passes in the time and keeps the resulting card.
 */
#include "domain/review_schedule.h"

#include <QSet>
#include <QTimeZone>
#include <algorithm>

namespace review_schedule {

int intervalDays(int box) {
    // Clamping first keeps the shift between 0 and 4: box 4 gives 1 << 3 = 8 days.
    return 1 << (std::clamp(box, 1, kBoxCount) - 1);
}

ReviewCard enter(int questionId, const QDateTime& now) {
    return ReviewCard{questionId, 1, now.addDays(intervalDays(1))};
}

bool answer(ReviewCard& card, bool right, const QDateTime& now) {
    if (!right) {
        card.box = 1;
        card.due = now.addDays(intervalDays(1));
        return true;
    }
    // Tested before the card changes, so a card that leaves keeps its last box and due time.
    if (card.box >= kBoxCount)
        return false;
    card.box = std::clamp(card.box + 1, 1, kBoxCount);
    card.due = now.addDays(intervalDays(card.box));
    return true;
}

std::optional<ReviewCard> afterReviewAnswer(std::optional<ReviewCard> card, int questionId, bool right,
                                            const QDateTime& now) {
    // A right first answer therefore moves a new card straight to box 2, due in two days.
    ReviewCard next = card ? *card : enter(questionId, now);
    next.questionId = questionId;
    if (!answer(next, right, now))
        return std::nullopt;
    return next;
}

bool isDue(const ReviewCard& card, const QDateTime& now, bool wholeDay) {
    // A card without a valid due time is asked now rather than never.
    if (!card.due.isValid())
        return true;
    if (!wholeDay)
        return card.due <= now;
    // Midnight is taken in the time zone of now, and a card due exactly then belongs to tomorrow.
    const QDateTime endOfToday(now.date().addDays(1), QTime(0, 0), now.timeZone());
    return card.due < endOfToday;
}

QList<int> dueIds(QList<ReviewCard> cards, const QDateTime& now) {
    std::sort(cards.begin(), cards.end(), [](const ReviewCard& a, const ReviewCard& b) {
        if (a.due != b.due)
            return a.due < b.due;
        return a.questionId < b.questionId;
    });
    QList<int> ids;
    for (const ReviewCard& card : std::as_const(cards))
        if (isDue(card, now))
            ids << card.questionId;
    return ids;
}

QList<int> reviewOrder(const QList<int>& bookIds, const QList<ReviewCard>& cards, const QDateTime& now) {
    const QSet<int> book(bookIds.cbegin(), bookIds.cend());
    QList<int> order;
    QSet<int> placed;
    for (int id : dueIds(cards, now))
        if (book.contains(id) && !placed.contains(id)) {
            order << id;
            placed.insert(id);
        }
    for (int id : bookIds)
        if (!placed.contains(id)) {
            order << id;
            placed.insert(id);
        }
    return order;
}

int dueCount(const QList<int>& bookIds, const QList<ReviewCard>& cards, const QDateTime& now) {
    const QSet<int> book(bookIds.cbegin(), bookIds.cend());
    int count = 0;
    for (int id : dueIds(cards, now))
        if (book.contains(id))
            ++count;
    return count;
}

} // namespace review_schedule
