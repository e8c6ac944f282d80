// The SQL of the console's operators (accounts of their own, apart from the learners') and of the
// audit log that records every operator action.
#pragma once

#include "database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace drovana::server {

struct Operator {
    std::int64_t id = 0;
    std::string name, passwordHash;
    std::int64_t createdAt = 0;
};

struct AuditEntry {
    std::int64_t id = 0;
    std::int64_t operatorId = 0; // 0: the command line
    std::string operatorName, action, detail;
    std::int64_t at = 0;
};

class OperatorStore {
public:
    explicit OperatorStore(Connection& c) : _c(c) {}

    std::optional<Operator> operatorByNameKey(const std::string& nameKey);
    // The new operator's id; DbError with uniqueViolation when the name key is taken.
    std::int64_t addOperator(const std::string& name, const std::string& nameKey,
                             const std::string& passwordHash, std::int64_t createdAt);

    void addAudit(const AuditEntry& entry);
    // The newest entries first.
    std::vector<AuditEntry> auditPage(std::int64_t limit, std::int64_t offset);

private:
    Connection& _c;
};

} // namespace drovana::server
