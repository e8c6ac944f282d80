/*
 * Ties together a question bank, its wire word and the scope that records are stored under.
 * questionBankWord is the one table of words: specialBankOfWord searches it backwards, recordScope
 * uses it to build a scope, and the record_scope functions take a scope apart through
 * specialBankOfWord.
 */
#include "models/subject_type.h"

#include "generated/intl/l10n.h"

QString questionBankWord(QuestionBank bank) {
    switch (bank) {
    case QuestionBank::subject:
        break;
    case QuestionBank::fullScore:
        return QStringLiteral("manfenxuexi");
    case QuestionBank::licenseRestore:
        return QStringLiteral("zhuxiaohuifu");
    case QuestionBank::threeAbility:
        return QStringLiteral("sanli");
    }
    return QString();
}

std::optional<QuestionBank> specialBankOfWord(const QString& word) {
    // The subject bank is left out, so its empty word matches nothing. A new special bank must be
    // added here as well as to the switch above.
    for (QuestionBank bank :
         {QuestionBank::fullScore, QuestionBank::licenseRestore, QuestionBank::threeAbility})
        if (word == questionBankWord(bank))
            return bank;
    return std::nullopt;
}

int SubjectType::examNumber() const {
    bool ok = false;
    const int n = exam.toInt(&ok);
    return ok ? n : 1;
}

QString SubjectType::recordScope() const {
    // The bank is tested first because a special bank also carries exam "1", which would otherwise
    // put its records under subject 1.
    if (bank != QuestionBank::subject)
        return questionBankWord(bank);
    return exam.isEmpty() ? QStringLiteral("1") : exam;
}

SubjectType SubjectType::specialBank(QuestionBank bank, const QString& name) {
    SubjectType subject;
    subject.exam = QStringLiteral("1");
    subject.name = name;
    subject.bank = bank;
    return subject;
}

QList<SubjectType> getSubjectTypeList() {
    const S& s = S::current();
    return {{QStringLiteral("1"), s.subject1()},
            {QStringLiteral("2"), s.subject2()},
            {QStringLiteral("3"), s.subject3()},
            {QStringLiteral("4"), s.subject4()}};
}

namespace record_scope {
// "sanli" splits into subject "1" and bank "sanli"; "3" splits into "3" and "".
QString subjectOf(const QString& scope) {
    return specialBankOfWord(scope) ? QStringLiteral("1") : scope;
}
QString bankOf(const QString& scope) {
    return specialBankOfWord(scope) ? scope : QString();
}
} // namespace record_scope
