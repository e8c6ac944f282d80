/*
 * Reads and writes operators and audit entries through cached statements on a borrowed Connection.
 * A cached statement can be handed out again for the same SQL, so rows are copied into values
 * before reset() drops them. No method here opens a transaction: a caller that wants a change and
 * its audit entry stored together must open one around both.
 */
#include "operator_store.h"

namespace drovana::server {

std::optional<Operator> OperatorStore::operatorByNameKey(const std::string& nameKey) {
    auto& st = _c.cached("SELECT id, name, password_hash, created_at FROM operators WHERE name_key = ?1");
    st.bind(1, nameKey);
    std::optional<Operator> out;
    if (st.step())
        out = Operator{st.int64(0), st.text(1), st.text(2), st.int64(3)};
    st.reset();
    return out;
}

std::int64_t OperatorStore::addOperator(const std::string& name, const std::string& nameKey,
                                        const std::string& passwordHash, std::int64_t createdAt) {
    auto& st =
        _c.cached("INSERT INTO operators(name, name_key, password_hash, created_at) VALUES(?1, ?2, ?3, ?4) "
                  "RETURNING id");
    st.bind(1, name).bind(2, nameKey).bind(3, passwordHash).bind(4, createdAt);
    // RETURNING makes the insert yield one row, so step() both runs it and fetches the new id.
    if (!st.step())
        throw DbError("the new operator was not stored");
    std::int64_t id = st.int64(0);
    st.reset();
    return id;
}

void OperatorStore::addAudit(const AuditEntry& e) {
    _c.cached("INSERT INTO audit_log(operator_id, operator, action, detail, at) VALUES(?1, ?2, ?3, ?4, ?5)")
        .bind(1, e.operatorId)
        .bind(2, e.operatorName)
        .bind(3, e.action)
        .bind(4, e.detail)
        .bind(5, e.at)
        .run();
}

std::vector<AuditEntry> OperatorStore::auditPage(std::int64_t limit, std::int64_t offset) {
    // The id breaks ties between entries of the same time, so the order is fixed from page to
    // page.
    auto& st = _c.cached("SELECT id, operator_id, operator, action, detail, at FROM audit_log "
                         "ORDER BY at DESC, id DESC LIMIT ?1 OFFSET ?2");
    st.bind(1, limit).bind(2, offset);
    std::vector<AuditEntry> out;
    while (st.step())
        out.push_back(AuditEntry{st.int64(0), st.int64(1), st.text(2), st.text(3), st.text(4), st.int64(5)});
    st.reset();
    return out;
}

} // namespace drovana::server
