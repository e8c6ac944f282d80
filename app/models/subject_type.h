#pragma once
// One exam subject: its number ("1" to "4", sent to the server as the integer `exam`) and display name.
#include <QList>
#include <QString>

struct SubjectType {
    QString exam;
    QString name;

    // The subject number as the server's integer request value; 1 when it is not a number.
    int examNumber() const;

    bool operator==(const SubjectType&) const = default;
};

// The four subjects in order, named in the current interface language (科目一 ... 科目四).
QList<SubjectType> getSubjectTypeList();
