#include "models/subject_type.h"

#include "generated/intl/l10n.h"

int SubjectType::examNumber() const {
    bool ok = false;
    const int n = exam.toInt(&ok);
    return ok ? n : 1;
}

QList<SubjectType> getSubjectTypeList() {
    const S& s = S::current();
    return {{QStringLiteral("1"), s.subject1()},
            {QStringLiteral("2"), s.subject2()},
            {QStringLiteral("3"), s.subject3()},
            {QStringLiteral("4"), s.subject4()}};
}
