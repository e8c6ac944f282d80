/*
 * Finds the key phrase in an explanation and cuts texts into normal and highlighted runs.
 * keyPhraseSpan does the search for both skillTextRuns and keywordTerms; the terms the latter
 * returns are what markTerms takes to highlight a question's text. Runs are built through one
 * helper that drops empty pieces and merges equal neighbours, so styles alternate along a list.
 */
#include "question_views/key_phrase.h"

#include <QRegularExpression>

namespace {

const QString kPhraseMarker = QStringLiteral("题中有");

// Merging matters for adjacent hits: "√√" comes out as one highlighted run, not two.
void append(QList<TextRun>& runs, const QString& text, bool highlighted) {
    if (text.isEmpty())
        return;
    if (!runs.isEmpty() && runs.last().highlighted == highlighted)
        runs.last().text += text;
    else
        runs.append({text, highlighted});
}

// Each √, × and ✕ highlighted, the stretches between them normal.
QList<TextRun> splitCheckMarks(const QString& text) {
    static const QRegularExpression marks(QStringLiteral("[√×✕]"));
    QList<TextRun> runs;
    qsizetype from = 0;
    for (auto it = marks.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        append(runs, text.mid(from, m.capturedStart() - from), false);
        append(runs, m.captured(), true);
        from = m.capturedEnd();
    }
    append(runs, text.mid(from), false);
    // Reached only for an empty text, so the caller gets at least one run.
    if (runs.isEmpty())
        runs.append({text, false});
    return runs;
}

} // namespace

std::optional<PhraseSpan> keyPhraseSpan(const QString& text) {
    const qsizetype marker = text.indexOf(kPhraseMarker);
    if (marker < 0)
        return std::nullopt;
    static const QRegularExpression sentenceEnd(QStringLiteral("[。．.!！]"));
    const qsizetype start = marker + kPhraseMarker.size();
    const qsizetype end = text.indexOf(sentenceEnd, start);
    // For "题中有XYZ。" the marker is at 0, start is 3 and the stop is at 6, giving {3, 3}. A stop
    // right after the marker gives length 0.
    return PhraseSpan{start, (end < 0 ? text.size() : end) - start};
}

QList<TextRun> skillTextRuns(const QString& explain) {
    QString text = explain.trimmed();
    if (text.isEmpty())
        //% "暂无答题技巧"
        text = qtTrId("practice_no_skill");
    // A skill of the bank may come with its own "技巧：".
    if (!text.startsWith(QStringLiteral("技巧：")) && !text.startsWith(QStringLiteral("技巧:")))
        //% "技巧："
        text.prepend(qtTrId("practice_skill_prefix"));

    // Searched after the prefix is added, because the offsets must fit the text that is cut below.
    const std::optional<PhraseSpan> phrase = keyPhraseSpan(text);
    if (!phrase)
        return splitCheckMarks(text);
    QList<TextRun> runs;
    append(runs, text.left(phrase->start), false);
    append(runs, text.mid(phrase->start, phrase->length), true);
    append(runs, text.mid(phrase->start + phrase->length), false);
    return runs;
}

QStringList keywordTerms(const QString& explain) {
    const QString text = explain.trimmed();
    const std::optional<PhraseSpan> span = keyPhraseSpan(text);
    if (!span)
        return {};
    const QString phrase = text.mid(span->start, span->length);

    QStringList terms;
    const auto add = [&terms](const QString& term) {
        const QString t = term.trimmed();
        if (!t.isEmpty() && !terms.contains(t))
            terms.append(t);
    };
    static const QRegularExpression quoted(
        QStringLiteral("“([^”]*)”|\"([^\"]*)\"|「([^」]*)」|『([^』]*)』|‘([^’]*)’"));
    for (auto it = quoted.globalMatch(phrase); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Each quote style has its own group. Groups of the styles that did not match are empty,
        // and add() drops them.
        for (int group = 1; group <= m.lastCapturedIndex(); ++group)
            add(m.captured(group));
    }
    if (!terms.isEmpty())
        return terms;
    static const QRegularExpression separators(QStringLiteral("[、，,;；\\s]+"));
    static const QRegularExpression quoteMarks(QStringLiteral("[“”\"「」『』‘’]"));
    // Stray quote marks, such as an opening one without its partner, are removed from the pieces
    // here.
    for (const QString& piece : phrase.split(separators, Qt::SkipEmptyParts))
        add(QString(piece).remove(quoteMarks));
    return terms;
}

QList<TextRun> markTerms(const QString& text, const QStringList& terms) {
    QList<TextRun> runs;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype best = -1;
        qsizetype bestLength = 0;
        for (const QString& term : terms) {
            if (term.isEmpty())
                continue;
            const qsizetype at = text.indexOf(term, from, Qt::CaseInsensitive);
            // The earliest hit wins, then the longer one: for terms "AB" and "ABC" in "xABCy",
            // both hit at 1 and "ABC" is marked.
            if (at >= 0 && (best < 0 || at < best || (at == best && term.size() > bestLength))) {
                best = at;
                bestLength = term.size();
            }
        }
        if (best < 0)
            break;
        append(runs, text.mid(from, best - from), false);
        append(runs, text.mid(best, bestLength), true);
        // Empty terms were skipped, so bestLength is above 0 and the loop moves forward.
        from = best + bestLength;
    }
    append(runs, text.mid(from), false);
    if (runs.isEmpty())
        runs.append({text, false});
    return runs;
}
