#pragma once
// The key phrase an explanation names after "题中有", found once for both of its uses: the skill
// dialog draws it in red, and the question body marks it where it occurs in the stem and the options.
// Pure text functions, no widgets.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A stretch of text, drawn highlighted or in the normal style.
struct TextRun {
    QString text;
    bool highlighted = false;
    bool operator==(const TextRun&) const = default;
};

// Where the key phrase lies in `text`: from just after the first "题中有" up to the first sentence end
// after it (。 ． . ! ！, not included), or to the end of the text. nullopt when there is no "题中有".
struct PhraseSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const PhraseSpan&) const = default;
};
std::optional<PhraseSpan> keyPhraseSpan(const QString& text);

// The skill dialog's text in runs: the explanation trimmed ("暂无答题技巧" when empty), with "技巧："
// in front unless it starts with "技巧：" or "技巧:". With a "题中有" the key phrase is highlighted and
// everything else is normal; without one each √, × and ✕ is highlighted. Empty runs are left out.
QList<TextRun> skillTextRuns(const QString& explain);

// The words to mark in a question for its explanation: the quoted parts of the key phrase (“…”,
// "…", 「…」, 『…』, ‘…’), or, when nothing in it is quoted, its pieces between 、，, ; ； and blanks.
// Empty when the explanation names no key phrase.
QStringList keywordTerms(const QString& explain);

// `text` in runs where every occurrence of one of `terms` is highlighted (at one place the longest
// term wins; letter case is ignored). No terms, or none found, give the text as one normal run.
QList<TextRun> markTerms(const QString& text, const QStringList& terms);
