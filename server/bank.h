// The question bank held in memory: ordinary questions, special banks, vehicle types and traffic
// signs, loaded from the database as one immutable snapshot and reloaded when an import bumps the
// bank revision. Question JSON is serialized once per language, without the media base address
// (put in as answers are written), so list answers are mostly string joins.
#pragma once

#include "database.h"
#include "shared_answer.h"
#include "util.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace drovana::server {

enum class Lang { zh = 0, ug = 1 };

struct BankQuestion {
    std::int64_t id = 0;
    int kemu = 1;
    int type = 1;                  // 1 single choice, 2 true/false, 3 multiple choice
    std::vector<std::string> cars; // empty: every vehicle type
    std::int64_t leimu = 0;
    bool jingxuan = false;
    bool hasImage = false;
    json text[2]; // QuestionModel form with relative media paths, Chinese and Uyghur

    bool forCar(const std::string& car) const;
};

struct SpecialQuestion {
    std::int64_t id = 0;
    std::string bank;                   // "manfenxuexi", "zhuxiaohuifu", "sanli"
    json data;                          // the record as imported
    std::vector<std::int64_t> carTypes; // empty: every car type (full-score and cancellation-recovery banks)
    int questionType = 1;
    int testType = 0;
    int difficulty = 0;
};

struct Category {
    std::int64_t id = 0;
    std::string type; // car code
    json item;        // ConfigItemModel form
};

// Absolute address for a media path ("/uploads/a.png" -> base + that); full addresses stay.
std::string absoluteMedia(const std::string& base, const std::string& path);
// Replaces the media keys of a record with absolute addresses.
void absolutizeMedia(json& record, const std::string& base, std::initializer_list<const char*> keys);
// A special-bank question in the ordinary QuestionModel form (wrong book and collection lists).
json specialAsQuestionModel(const SpecialQuestion& q);
// Compact JSON of a question record whose relative media paths get the base address at the cuts.
MediaText questionMediaText(const json& record);

class BankSnapshot {
public:
    std::int64_t revision = 0;
    std::vector<BankQuestion> questions; // ordered by id
    std::unordered_map<std::int64_t, size_t> questionById;
    std::vector<SpecialQuestion> specials; // ordered by id
    std::unordered_map<std::int64_t, size_t> specialById;
    std::vector<Category> categories;
    json leimu = json::array();
    json specialCategories = json::object(); // bank -> array of {id, name, ug_name}
    json signTypes = json::array();          // {id, name}
    std::vector<json> signs;                 // sign records with relative image paths

    const Category* category(const std::string& carParam) const;
    // Serialized question texts for one language, index-aligned with questions.
    std::shared_ptr<const std::vector<MediaText>> serialized(Lang lang) const;

    // Finished answers of deterministic lists.
    std::shared_ptr<const SharedAnswer> cachedReply(const std::string& key) const;
    void storeReply(const std::string& key, std::shared_ptr<const SharedAnswer> value) const;

private:
    mutable std::mutex _mutex;
    mutable std::shared_ptr<const std::vector<MediaText>> _serialized[2];
    mutable std::unordered_map<std::string, std::shared_ptr<const SharedAnswer>> _replies;
    mutable size_t _replyBytes = 0;
    static constexpr size_t kReplyCacheBytes = 64 * 1024 * 1024;
};

// Reads the whole bank inside one read transaction, so an import committing meanwhile is either
// entirely in the snapshot or not at all.
std::shared_ptr<BankSnapshot> loadSnapshot(Connection& c);

class Bank {
public:
    explicit Bank(Database& db) : _db(db) {}
    // The current snapshot; checks the revision at most once a second.
    std::shared_ptr<const BankSnapshot> current();

private:
    Database& _db;
    std::shared_mutex _mutex;
    std::shared_ptr<const BankSnapshot> _snap;
    std::atomic<std::int64_t> _checkedAt{0};
};

} // namespace drovana::server
