/*
 * Stores finished exam logs and reads them back by user, car, exam and bank, through statements
 * cached on the connection it was given. Storing is idempotent per user and client id: a repeated
 * report yields the id of the stored row. Counting and paging use the same filter, so a total
 * matches the pages listed beside it as long as no log is added in between.
 */
#include "exam_log_store.h"

namespace drovana::server {

std::int64_t ExamLogStore::add(const ExamLog& log) {
    auto& st = _c.cached(
        "INSERT INTO exam_logs(user_id, car, exam, score, minut, sikut, created_at, client_id, bank) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
        "ON CONFLICT(user_id, client_id) DO NOTHING RETURNING id");
    st.bind(1, log.userId)
        .bind(2, log.car)
        .bind(3, log.exam)
        .bind(4, log.score)
        .bind(5, log.minut)
        .bind(6, log.sikut)
        .bind(7, log.createdAt)
        .bind(9, log.bank);
    // NULL values don't conflict with one another in a unique index, so logs sent without a client
    // id are all stored, whereas empty strings would collide.
    if (log.clientId.empty())
        st.bindNull(8);
    else
        st.bind(8, log.clientId);
    // RETURNING gives a row only when one was inserted; after a conflict there is none and the
    // lookup below takes over.
    if (st.step()) {
        std::int64_t id = st.int64(0);
        st.reset();
        return id;
    }
    // A repeat: the log is stored already (the first report's transaction has committed, since the
    // insert waited for it).
    auto& first = _c.cached("SELECT id FROM exam_logs WHERE user_id = ?1 AND client_id = ?2");
    first.bind(1, log.userId).bind(2, log.clientId);
    // Yields 0 if the lookup finds no row.
    std::int64_t id = first.step() ? first.int64(0) : 0;
    first.reset();
    return id;
}

std::int64_t ExamLogStore::count(std::int64_t userId, const std::string& car, std::int64_t exam,
                                 const std::string& bank) {
    auto& st = _c.cached(
        "SELECT COUNT(*) FROM exam_logs WHERE user_id = ?1 AND car = ?2 AND exam = ?3 AND bank = ?4");
    st.bind(1, userId).bind(2, car).bind(3, exam).bind(4, bank);
    std::int64_t total = st.step() ? st.int64(0) : 0;
    st.reset();
    return total;
}

std::vector<ExamLog> ExamLogStore::page(std::int64_t userId, const std::string& car, std::int64_t exam,
                                        const std::string& bank, std::int64_t limit, std::int64_t offset) {
    // The id breaks ties between logs of the same created_at, so that pages don't overlap or skip
    // rows; limit 20 with offset 40 gives the third page.
    auto& st = _c.cached("SELECT id, score, minut, sikut, created_at, client_id FROM exam_logs "
                         "WHERE user_id = ?1 AND car = ?2 AND exam = ?3 AND bank = ?4 "
                         "ORDER BY created_at DESC, id DESC LIMIT ?5 OFFSET ?6");
    st.bind(1, userId).bind(2, car).bind(3, exam).bind(4, bank).bind(5, limit).bind(6, offset);
    std::vector<ExamLog> out;
    // The filter values are the same for all rows, so they are copied from the arguments; a NULL
    // client id becomes the empty string again.
    while (st.step())
        out.push_back(ExamLog{st.int64(0), userId, car, exam, st.int64(1), st.int64(2), st.int64(3),
                              st.int64(4), st.isNull(5) ? std::string() : st.text(5), bank});
    return out;
}

} // namespace drovana::server
