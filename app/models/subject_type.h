#pragma once
// One exam subject: its number ("1" to "4", sent to the server as the integer `exam`) and display name,
// and the question bank a session of it draws from.
#include <QList>
#include <QString>
#include <optional>

// The banks a session can draw from. The special banks run under subject 1 (its requests and settings),
// but keep their answers, mock exams, wrong book and collection apart from subject 1's own: a
// three-ability puzzle is no 科目一 question, and its mock exam is no 科目一 exam.
enum class QuestionBank { subject, fullScore, licenseRestore, threeAbility };

// The bank's wire word, also the scope its records are stored under: "" for the subject's own bank,
// "manfenxuexi", "zhuxiaohuifu", "sanli" for the special banks.
QString questionBankWord(QuestionBank bank);
// The bank a wire word names; none for a word that names no special bank ("" included).
std::optional<QuestionBank> specialBankOfWord(const QString& word);

struct SubjectType {
    QString exam;
    QString name;
    QuestionBank bank = QuestionBank::subject;

    // The subject number as the server's integer request value; 1 when it is not a number.
    int examNumber() const;
    // What the learner's records of this session are kept under (study history, exam history, wrong
    // book and collection): the subject number for the subject's own bank ("1" when it has none), the
    // bank's word for a special bank ("sanli").
    QString recordScope() const;
    // Subject 1, drawing from a special bank, shown as `name`.
    static SubjectType specialBank(QuestionBank bank, const QString& name);

    bool operator==(const SubjectType&) const = default;
};

// The four subjects in order, named in the current interface language (科目一 ... 科目四).
QList<SubjectType> getSubjectTypeList();

// A record scope (SubjectType::recordScope) taken apart again: the subject number it runs under ("1" for a
// special bank) and the special bank's word ("" for a subject's own bank).
namespace record_scope {
QString subjectOf(const QString& scope);
QString bankOf(const QString& scope);
} // namespace record_scope
