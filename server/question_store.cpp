/*
 * Reads the question bank row by row or as lists, rewrites it on import, and keeps each learner's
 * two lists. An import opens a write transaction, takes lockBank(), calls clearBank() and then the
 * add methods, all on one QuestionStore, because the sort counters live in the object. The bank
 * writers open no transaction themselves, while flip() opens its own. bumpRevision() raises the
 * stored number that revision() reads.
 */
#include "question_store.h"

#include "util.h"

namespace drovana::server {

std::int64_t QuestionStore::revision() {
    auto st = _c.prepare("SELECT value FROM settings WHERE key = 'bank_revision'");
    // A missing row or a value that is not a number counts as revision 0.
    return st->step() ? parseInt(st->text(0)).value_or(0) : 0;
}

std::vector<QuestionStore::CategoryRow> QuestionStore::categories() {
    std::vector<CategoryRow> out;
    auto st = _c.prepare("SELECT id, pid, type, name, ug_name, pinyin, image, \"desc\", status, type_text "
                         "FROM categories ORDER BY sort, id");
    // The fields are filled by position, so the column list and the order of CategoryRow's members
    // must change together.
    while (st->step())
        out.push_back(CategoryRow{st->int64(0), st->int64(1), st->text(2), st->text(3), st->text(4),
                                  st->text(5), st->text(6), st->text(7), st->text(8), st->text(9)});
    return out;
}

std::vector<QuestionStore::LeimuRow> QuestionStore::leimu() {
    std::vector<LeimuRow> out;
    auto st = _c.prepare("SELECT id, name, ug_name FROM leimu ORDER BY id");
    while (st->step())
        out.push_back(LeimuRow{st->int64(0), st->text(1), st->text(2)});
    return out;
}

// Each row is built for one call of visit and gone after it, so a visitor must copy what it keeps.
// This avoids holding a second full list of the records' JSON.
void QuestionStore::forEachQuestion(const std::function<void(const QuestionRow&)>& visit) {
    auto st = _c.prepare("SELECT id, kemu, type, cars, leimu, jingxuan, data FROM questions ORDER BY id");
    while (st->step())
        visit(QuestionRow{st->int64(0), st->int64(1), st->int64(2), st->text(3), st->int64(4),
                          st->int64(5) != 0, st->text(6)});
}

void QuestionStore::forEachSpecial(const std::function<void(const SpecialRow&)>& visit) {
    auto st = _c.prepare("SELECT id, bank, data FROM special_questions ORDER BY id");
    while (st->step())
        visit(SpecialRow{st->int64(0), st->text(1), st->text(2)});
}

std::vector<QuestionStore::SpecialCategoryRow> QuestionStore::specialCategories() {
    std::vector<SpecialCategoryRow> out;
    auto st = _c.prepare("SELECT bank, id, name, ug_name FROM special_categories ORDER BY bank, id");
    while (st->step())
        out.push_back(SpecialCategoryRow{st->text(0), st->int64(1), st->text(2), st->text(3)});
    return out;
}

std::vector<QuestionStore::SignTypeRow> QuestionStore::signTypes() {
    std::vector<SignTypeRow> out;
    // The sort value is the position given by addSignType(), so types come back in the order they
    // were added, not by id.
    auto st = _c.prepare("SELECT id, name FROM sign_types ORDER BY sort, id");
    while (st->step())
        out.push_back(SignTypeRow{st->int64(0), st->text(1)});
    return out;
}

void QuestionStore::forEachSign(const std::function<void(const std::string&)>& visit) {
    auto st = _c.prepare("SELECT data FROM signs ORDER BY icon_type, id");
    while (st->step())
        visit(st->text(0));
}

void QuestionStore::lockBank() {
    // The advisory lock lasts until the transaction ends and has no unlock call, so outside a
    // transaction it would be released at once. It holds back only those who ask for the same
    // number.
    if (_c.engine() == Engine::postgresql)
        _c.exec("SELECT pg_advisory_xact_lock(7215001)");
}

void QuestionStore::clearBank() {
    _c.exec("DELETE FROM questions; DELETE FROM special_questions; DELETE FROM special_categories; "
            "DELETE FROM sign_types; DELETE FROM signs; DELETE FROM categories; DELETE FROM leimu;");
    // Positions start again at 0 with the emptied tables. A new object also starts at 0, so adding
    // to a bank that is already filled would mix new rows among the old ones.
    _categorySort = _signTypeSort = 0;
}

void QuestionStore::addCategory(const CategoryRow& row) {
    auto& st =
        _c.cached("INSERT INTO categories(id, pid, type, name, ug_name, pinyin, image, \"desc\", status, "
                  "type_text, sort) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    st.bind(1, row.id).bind(2, row.pid);
    int i = 3;
    // The eight texts fill parameters 3 to 10 in column order, which leaves 11 for the sort
    // position; a new text column shifts that number.
    for (auto* text :
         {&row.type, &row.name, &row.ugName, &row.pinyin, &row.image, &row.desc, &row.status, &row.typeText})
        st.bind(i++, *text);
    st.bind(11, _categorySort++).run();
}

void QuestionStore::addLeimu(const LeimuRow& row) {
    _c.cached("INSERT INTO leimu(id, name, ug_name) VALUES(?1, ?2, ?3)")
        .bind(1, row.id)
        .bind(2, row.name)
        .bind(3, row.ugName)
        .run();
}

void QuestionStore::addQuestion(const QuestionRow& row) {
    _c.cached("INSERT INTO questions(id, kemu, type, cars, leimu, jingxuan, data) VALUES(?1, ?2, ?3, ?4, ?5, "
              "?6, ?7)")
        .bind(1, row.id)
        .bind(2, row.kemu)
        .bind(3, row.type)
        .bind(4, row.cars)
        .bind(5, row.leimu)
        .bind(6, row.jingxuan ? 1 : 0)
        .bind(7, row.data)
        .run();
}

void QuestionStore::addSpecial(const SpecialRow& row) {
    _c.cached("INSERT INTO special_questions(id, bank, data) VALUES(?1, ?2, ?3)")
        .bind(1, row.id)
        .bind(2, row.bank)
        .bind(3, row.data)
        .run();
}

void QuestionStore::addSpecialCategory(const SpecialCategoryRow& row) {
    _c.cached("INSERT INTO special_categories(bank, id, name, ug_name) VALUES(?1, ?2, ?3, ?4)")
        .bind(1, row.bank)
        .bind(2, row.id)
        .bind(3, row.name)
        .bind(4, row.ugName)
        .run();
}

void QuestionStore::addSignType(const SignTypeRow& row) {
    // Ids come from the caller, while the position is counted here: the first type added gets 0,
    // the next 1.
    _c.cached("INSERT INTO sign_types(id, name, sort) VALUES(?1, ?2, ?3)")
        .bind(1, row.id)
        .bind(2, row.name)
        .bind(3, _signTypeSort++)
        .run();
}

void QuestionStore::addSign(std::int64_t id, std::int64_t iconType, const std::string& data) {
    _c.cached("INSERT INTO signs(id, icon_type, data) VALUES(?1, ?2, ?3)")
        .bind(1, id)
        .bind(2, iconType)
        .bind(3, data)
        .run();
}

std::int64_t QuestionStore::largestQuestionId() {
    // MAX over no rows still returns one row holding NULL, so the null check is what yields 0 for
    // an empty bank. Both tables are searched so that an id above the result is free in each of
    // them.
    auto st = _c.prepare(
        "SELECT MAX(id) FROM (SELECT id FROM questions UNION ALL SELECT id FROM special_questions) AS ids");
    return st->step() && !st->isNull(0) ? st->int64(0) : 0;
}

void QuestionStore::bumpRevision() {
    // The value is stored as text, so it is cast to add one and cast back: '9' becomes '10'.
    // Adding inside the UPDATE leaves no gap between reading and writing. Without the settings row
    // nothing changes, and revision() stays at 0.
    _c.exec(
        "UPDATE settings SET value = CAST(CAST(value AS INTEGER) + 1 AS TEXT) WHERE key = 'bank_revision'");
}

std::vector<std::int64_t> QuestionStore::listIds(StudyList list, std::int64_t userId, const std::string& car,
                                                 int exam, const std::string& bank) {
    // The order ids were added in: SQLite's rowid, PostgreSQL's seq column.
    bool sqlite = _c.engine() == Engine::sqlite;
    // Each of the four cases is a complete literal because the PostgreSQL cache finds statements
    // by the address of their SQL; a string assembled here would not give a lasting address.
    auto& st = _c.cached(list == StudyList::wrongBook
                             ? (sqlite ? "SELECT question_id FROM cuoti WHERE user_id = ?1 AND "
                                         "car = ?2 AND exam = ?3 AND bank = ?4 ORDER BY rowid"
                                       : "SELECT question_id FROM cuoti WHERE user_id = ?1 AND "
                                         "car = ?2 AND exam = ?3 AND bank = ?4 ORDER BY seq")
                             : (sqlite ? "SELECT question_id FROM likes WHERE user_id = ?1 AND "
                                         "car = ?2 AND exam = ?3 AND bank = ?4 ORDER BY rowid"
                                       : "SELECT question_id FROM likes WHERE user_id = ?1 AND "
                                         "car = ?2 AND exam = ?3 AND bank = ?4 ORDER BY seq"));
    st.bind(1, userId).bind(2, car).bind(3, exam).bind(4, bank);
    std::vector<std::int64_t> ids;
    while (st.step())
        ids.push_back(st.int64(0));
    return ids;
}

// Tries the delete first and inserts only when nothing was there, so no separate lookup is needed.
// Flipping question 42 on an empty list adds it and returns true; flipping it again removes it and
// returns false.
bool QuestionStore::flip(StudyList list, std::int64_t userId, const std::string& car, int exam,
                         const std::string& bank, std::int64_t questionId, std::int64_t now) {
    // The delete and the insert belong to one transaction, and the user's row lock taken below on
    // PostgreSQL is held until it ends. Without that lock, two flips at once could both find
    // nothing to delete and both try to insert.
    Transaction tx(_c);
    // One flip of a user's lists at a time: SQLite's write lock does it, PostgreSQL locks the user.
    if (_c.engine() == Engine::postgresql)
        _c.cached("SELECT id FROM users WHERE id = ?1 FOR UPDATE").bind(1, userId).run();
    bool wrongBook = list == StudyList::wrongBook;
    auto& del = _c.cached(wrongBook ? "DELETE FROM cuoti WHERE user_id = ?1 AND car = ?2 AND exam = ?3 AND "
                                      "bank = ?4 AND question_id = ?5"
                                    : "DELETE FROM likes WHERE user_id = ?1 AND car = ?2 AND exam = ?3 AND "
                                      "bank = ?4 AND question_id = ?5");
    del.bind(1, userId).bind(2, car).bind(3, exam).bind(4, bank).bind(5, questionId).run();
    bool added = false;
    // The count belongs to the delete's result, so it is read before that statement is reset or
    // handed out again.
    if (del.changes() == 0) {
        _c.cached(wrongBook ? "INSERT INTO cuoti(user_id, car, exam, bank, question_id, created_at) "
                              "VALUES(?1, ?2, ?3, ?4, ?5, ?6)"
                            : "INSERT INTO likes(user_id, car, exam, bank, question_id, created_at) "
                              "VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
            .bind(1, userId)
            .bind(2, car)
            .bind(3, exam)
            .bind(4, bank)
            .bind(5, questionId)
            .bind(6, now)
            .run();
        added = true;
    }
    tx.commit();
    return added;
}

} // namespace drovana::server
