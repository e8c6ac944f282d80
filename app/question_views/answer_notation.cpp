/*
 * Turns answers into display text: one function normalises and joins a list of answers, the other
 * cuts a single answer string into such a list.
 */
#include "question_views/answer_notation.h"

#include <QRegularExpression>

QString formatAnswerLabels(const QStringList& answers, const QString& questionType) {
    if (answers.isEmpty())
        return QStringLiteral("—");
    // Only type "2" maps its labels to marks; for other types "A" stays "A". A true/false label
    // outside both sets, such as "C", also passes through.
    const bool trueFalse = questionType == QLatin1String("2");
    QStringList labels;
    for (const QString& answer : answers) {
        const QString label = answer.trimmed().toUpper();
        if (trueFalse && (label == QLatin1String("A") || label == QStringLiteral("√") ||
                          label == QStringLiteral("正确") || label == QStringLiteral("对")))
            labels << QStringLiteral("√");
        else if (trueFalse && (label == QLatin1String("B") || label == QStringLiteral("×") ||
                               label == QStringLiteral("✕") || label == QStringLiteral("错误") ||
                               label == QStringLiteral("错")))
            labels << QStringLiteral("×");
        else
            labels << label;
    }
    //% "、"
    return labels.join(qtTrId("answer_letter_joiner"));
}

QStringList splitRightAnswer(const QString& right) {
    static const QRegularExpression separators(QStringLiteral("[|、,/]"));
    QStringList pieces;
    // Neighbouring separators give empty pieces: "A|、C" splits into "A", "" and "C", and the blank
    // one is dropped.
    for (const QString& piece : right.split(separators)) {
        const QString p = piece.trimmed();
        if (!p.isEmpty())
            pieces << p;
    }
    return pieces;
}
