// The SQL of the question bank and of each learner's lists over it: reading the bank for a
// snapshot, replacing it on import, and the wrong book and collection. Records travel as rows;
// the bank's rules and JSON forms are in bank and bank_import.
#pragma once

#include "database.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace drovana::server {

enum class StudyList { wrongBook, collection };

class QuestionStore {
public:
    explicit QuestionStore(Connection& c) : _c(c) {}

    struct CategoryRow {
        std::int64_t id = 0, pid = 0;
        std::string type, name, ugName, pinyin, image, desc, status, typeText;
    };
    struct LeimuRow {
        std::int64_t id = 0;
        std::string name, ugName;
    };
    struct QuestionRow {
        std::int64_t id = 0, kemu = 0, type = 0;
        std::string cars; // vehicle codes joined by ','; empty: every vehicle type
        std::int64_t leimu = 0;
        bool jingxuan = false;
        std::string data; // the record's JSON
    };
    struct SpecialRow {
        std::int64_t id = 0;
        std::string bank, data;
    };
    struct SpecialCategoryRow {
        std::string bank;
        std::int64_t id = 0;
        std::string name, ugName;
    };
    struct SignTypeRow {
        std::int64_t id = 0;
        std::string name;
    };

    // Reading, in the order answers list them.
    std::int64_t revision();
    std::vector<CategoryRow> categories();
    std::vector<LeimuRow> leimu();
    void forEachQuestion(const std::function<void(const QuestionRow&)>& visit);
    void forEachSpecial(const std::function<void(const SpecialRow&)>& visit);
    std::vector<SpecialCategoryRow> specialCategories();
    std::vector<SignTypeRow> signTypes();
    void forEachSign(const std::function<void(const std::string& data)>& visit);

    // Writing, inside the caller's write transaction. One import or generation at a time:
    // lockBank() waits for any other (SQLite's write lock already gives that).
    void lockBank();
    void clearBank();
    // Rows are listed in the order they are added.
    void addCategory(const CategoryRow& row);
    void addLeimu(const LeimuRow& row);
    void addQuestion(const QuestionRow& row);
    void addSpecial(const SpecialRow& row);
    void addSpecialCategory(const SpecialCategoryRow& row);
    void addSignType(const SignTypeRow& row);
    void addSign(std::int64_t id, std::int64_t iconType, const std::string& data);
    // The largest id of any ordinary or special question; 0 when there is none.
    std::int64_t largestQuestionId();
    // Tells every server process that the bank changed.
    void bumpRevision();

    // A learner's list for one vehicle type, subject and bank ("" the subject's own, else a special
    // bank's word), in the order the ids were added.
    std::vector<std::int64_t> listIds(StudyList list, std::int64_t userId, const std::string& car, int exam,
                                      const std::string& bank);
    // Flips one id's membership, serialised with the user's other flips; true when it was added.
    bool flip(StudyList list, std::int64_t userId, const std::string& car, int exam, const std::string& bank,
              std::int64_t questionId, std::int64_t now);

private:
    Connection& _c;
    int _categorySort = 0;
    int _signTypeSort = 0;
};

} // namespace drovana::server
