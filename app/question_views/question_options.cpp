/*
 * Turns a question into the options to display and works out a mark for each. The texts come from
 * the question's four optional fields, and the right letters are found by trying candidate answers
 * on a copy of the question until isUserAnswerRight accepts one. optionMarks compares that set
 * with the learner's trimmed, upper-cased letters. No state is kept between calls.
 */
#include "question_views/question_options.h"

namespace {

QString normalized(const QString& letter) {
    return letter.trimmed().toUpper();
}

} // namespace

QList<QuestionOption> questionOptions(const QuestionModel& question) {
    QList<QuestionOption> options;
    const std::pair<const char*, const std::optional<QString>*> pairs[] = {
        {"A", &question.a}, {"B", &question.b}, {"C", &question.c}, {"D", &question.d}};
    for (const auto& [letter, text] : pairs) {
        // A missing text and a blank one are treated alike. Letters do not move up: with B blank
        // the list is A, C, D.
        const QString value = text->value_or(QString()).trimmed();
        if (!value.isEmpty())
            options.append({QString::fromLatin1(letter), value});
    }
    if (options.isEmpty() && question.type == QLatin1String("2"))
        //% "正确"
        options = {{QStringLiteral("A"), qtTrId("practice_option_true")},
                   //% "错误"
                   {QStringLiteral("B"), qtTrId("practice_option_false")}};
    return options;
}

QSet<QString> acceptedLetters(const QuestionModel& question, const QStringList& letters) {
    // Asking the judging rule itself, rather than reading `right` a second way, keeps the colours and
    // the verdict together whatever `right` holds ("a ", "C|a", "A、C").
    QuestionModel probe = question;
    if (!question.isMultiple()) {
        for (const QString& letter : letters) {
            probe.userAnswer = {letter};
            if (probe.isUserAnswerRight())
                return {letter};
        }
        return {};
    }
    const int count = int(qMin<qsizetype>(letters.size(), 8));
    // Each bit of subset stands for one letter, so with A to D the value 5 tries A and C. Counting
    // from 1 skips the empty answer, and the cap of 8 letters limits the search to 255 tries.
    for (int subset = 1; subset < (1 << count); ++subset) {
        probe.userAnswer.clear();
        for (int i = 0; i < count; ++i)
            if (subset & (1 << i))
                probe.userAnswer << letters[i];
        if (probe.isUserAnswerRight())
            return QSet<QString>(probe.userAnswer.cbegin(), probe.userAnswer.cend());
    }
    return {};
}

QList<OptionMark> optionMarks(const QuestionModel& question, const QList<QuestionOption>& options,
                              const QStringList& selected, bool showResult) {
    QSet<QString> chosen;
    for (const QString& letter : selected) {
        chosen.insert(normalized(letter));
        if (showResult && !question.isMultiple())
            break; // the judging rule reads the first chosen letter only
    }
    QStringList letters;
    for (const QuestionOption& option : options)
        letters << option.letter;
    const QSet<QString> right = showResult ? acceptedLetters(question, letters) : QSet<QString>();

    QList<OptionMark> marks;
    // Gives one mark per option, in the same order. For a multiple choice with the right answer A
    // and C and the choice A and B, the results are right, wrong, missed, plain.
    for (const QString& letter : letters) {
        if (!showResult)
            marks << (chosen.contains(letter) ? OptionMark::chosen : OptionMark::plain);
        else if (right.contains(letter))
            marks << (question.isMultiple() && !chosen.contains(letter) ? OptionMark::missed
                                                                        : OptionMark::right);
        else
            marks << (chosen.contains(letter) ? OptionMark::wrong : OptionMark::plain);
    }
    return marks;
}
