/*
 * Loads the question bank from the database into one in-memory snapshot and shapes its questions
 * into the JSON that answers carry. Bank::current compares the bank_revision setting with the
 * snapshot it holds and calls loadSnapshot when they differ. loadSnapshot renders ordinary
 * questions in both languages through questionText, while special-bank records stay in their
 * stored form until specialAsQuestionModel converts one. Callers share the snapshot as const, so
 * after loading only its two caches change, under its own mutex, and a reload starts them empty.
 */
#include "bank.h"

#include "question_store.h"

#include <algorithm>

namespace drovana::server {

namespace {
// A missing key, a null and a value of another type all give an empty string, so callers need only
// one test for "no text".
std::string str(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string())
        return {};
    return it->get<std::string>();
}

json nullIfAbsent(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return nullptr;
    return *it;
}

// Builds one language's form of a question. The "lang" field names the language really used: a
// question without Uyghur texts gets "zh" even when lang is Lang::ug.
json questionText(std::int64_t id, int kemu, int type, std::int64_t leimu, const json& d, Lang lang) {
    const json* ug = nullptr;
    if (lang == Lang::ug) {
        auto it = d.find("ug");
        // Without a translated question the whole ug object is ignored, so a record marked "ug"
        // has at least its question in that object.
        if (it != d.end() && it->is_object() && it->contains("question"))
            ug = &*it;
    }
    // Each field falls back by itself: a record with a Uyghur question but no Uyghur "explain"
    // carries the base explanation and is still marked "ug".
    auto pick = [&](const char* key) -> json {
        if (ug) {
            auto it = ug->find(key);
            if (it != ug->end() && it->is_string())
                return *it;
        }
        auto it = d.find(key);
        // key[1] is the terminator only for the one-letter option keys, so a missing option
        // becomes "" while a missing longer field becomes null.
        if (it == d.end() || it->is_null())
            return key[1] == '\0' ? json("") : json(nullptr);
        return *it;
    };
    json q;
    q["id"] = id;
    q["lang"] = ug ? "ug" : "zh";
    q["cate"] = std::to_string(leimu);
    q["area"] = d.value("area", "");
    q["kemu"] = std::to_string(kemu);
    q["type"] = std::to_string(type);
    q["tags"] = d.value("tags", "");
    q["question"] = pick("question");
    q["a"] = pick("a");
    q["b"] = pick("b");
    q["c"] = pick("c");
    q["d"] = pick("d");
    q["right"] = d.value("right", "");
    q["question_voice"] = pick("question_voice");
    q["explain"] = pick("explain");
    q["explain_voice"] = pick("explain_voice");
    q["image"] = d.value("image", "");
    // The importer leaves "hard" out when the document has none, so the default is applied here.
    q["hard"] = d.value("hard", "1");
    q["status"] = 1;
    return q;
}

// Turns an option number into its letter, "2" into "B"; other text passes through unchanged. The
// comparison is exact, so the number must carry no spaces.
std::string letter(const std::string& answer) {
    if (answer == "1")
        return "A";
    if (answer == "2")
        return "B";
    if (answer == "3")
        return "C";
    if (answer == "4")
        return "D";
    return answer;
}

// Looks for the marks anywhere in the lower-cased text, so "/Voice/A.MP3" matches by its extension
// and a path with "/uploads/" matches whatever its ending.
bool isAudio(const std::string& s) {
    std::string l = toLower(trim(s));
    if (l.empty())
        return false;
    for (const char* ext : {".mp3", ".wav", ".m4a", ".ogg", ".aac", "/uploads/"})
        if (l.find(ext) != std::string::npos)
            return true;
    return false;
}
} // namespace

// The codes are compared exactly; the importer stores them in lower case, so car must be in lower
// case too.
bool BankQuestion::forCar(const std::string& car) const {
    return cars.empty() || std::find(cars.begin(), cars.end(), car) != cars.end();
}

std::string absoluteMedia(const std::string& base, const std::string& path) {
    // An empty path stays empty, otherwise "no image" would turn into the bare base address.
    if (path.empty() || path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0)
        return path;
    if (path[0] == '/')
        return base + path;
    // A path without a leading slash gets one: "uploads/a.png" and "/uploads/a.png" give the same
    // address, provided base has no trailing slash.
    return base + "/" + path;
}

void absolutizeMedia(json& record, const std::string& base, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        auto it = record.find(k);
        // Keys that are missing or null are left as they are, so no media field is invented.
        if (it != record.end() && it->is_string())
            *it = absoluteMedia(base, it->get<std::string>());
    }
}

// Special banks number their question types differently: 1 is true/false there but "2" in the
// ordinary form, and 2 is single choice but "1". Type 3 keeps its number, for manfenxuexi only.
json specialAsQuestionModel(const SpecialQuestion& sq) {
    const json& d = sq.data;
    json q;
    std::vector<std::string> opts;
    if (auto it = d.find("answer_options"); it != d.end() && it->is_array())
        for (auto& o : *it)
            opts.push_back(o.is_string() ? o.get<std::string>() : dumpJson(o));
    // Options beyond the list become null, so a question with two options has null in c and d.
    auto opt = [&](size_t i) -> json { return i < opts.size() ? json(opts[i]) : json(nullptr); };
    q["id"] = sq.id;
    q["lang"] = "zh";
    q["cate"] = std::to_string(sq.carTypes.empty() ? 1 : sq.carTypes.front());
    q["kemu"] = "1";
    if (sq.bank == "sanli") {
        q["type"] = sq.questionType == 1 ? "2" : "1";
        q["question"] = str(d, "title");
        // True/false questions of this bank show the fixed words for A and B, whatever options the
        // record lists.
        if (sq.questionType == 1) {
            q["a"] = "正确";
            q["b"] = "错误";
            q["c"] = nullptr;
            q["d"] = nullptr;
        } else {
            q["a"] = opt(0), q["b"] = opt(1), q["c"] = opt(2), q["d"] = opt(3);
        }
        q["right"] = str(d, "answer_correct");
        q["explain"] = str(d, "explain");
        q["question_voice"] = nullptr;
        q["explain_voice"] = nullptr;
    } else {
        bool manfen = sq.bank == "manfenxuexi";
        q["type"] = sq.questionType == 1 ? "2" : (manfen && sq.questionType == 3 ? "3" : "1");
        q["question"] = str(d, "question");
        q["a"] = opt(0), q["b"] = opt(1), q["c"] = opt(2), q["d"] = opt(3);
        std::string right = str(d, "answer_correct");
        // manfenxuexi records already hold letters such as "A|C"; the zhuxiaohuifu importer stores
        // the option number, so "3" has to become "C".
        q["right"] = manfen ? right : letter(right);
        std::string skill = str(d, "skill_text");
        q["explain"] = !skill.empty() ? skill : str(d, manfen ? "explain_text" : "explain_voice_text");
        if (manfen) {
            q["question_voice"] = nullIfAbsent(d, "question_voice");
            std::string ev = str(d, "explain_voice"), vs = str(d, "video_skill");
            // The explanation voice is the first of explain_voice and video_skill that looks like
            // audio; failing both, the recording of the question itself is used.
            q["explain_voice"] = isAudio(ev)   ? json(ev)
                                 : isAudio(vs) ? json(vs)
                                               : nullIfAbsent(d, "question_voice");
        } else {
            json qv = nullIfAbsent(d, "question_voice_woman");
            if (qv.is_null())
                qv = nullIfAbsent(d, "question_voice_man");
            q["question_voice"] = qv;
            json ev = nullptr;
            // The order is the preference: skill recordings first, then the explanation, with the
            // question's own recordings last. The search ends at the first value that is not null.
            for (const char* k :
                 {"skill_voice_woman", "skill_voice_man", "explain_voice_woman", "explain_voice_man",
                  "video_skill", "question_voice_woman", "question_voice_man"}) {
                ev = nullIfAbsent(d, k);
                if (!ev.is_null())
                    break;
            }
            q["explain_voice"] = ev;
        }
    }
    q["image"] = nullIfAbsent(d, "image");
    // The sanli importer stores "" for no image and the other banks store null; both come out as
    // null.
    if (q["image"].is_string() && q["image"].get<std::string>().empty())
        q["image"] = nullptr;
    q["hard"] = "2";
    q["status"] = 1;
    return q;
}

// Finds a vehicle type by id or by code, ignoring case and outer spaces. The pointer refers into
// categories, so the caller must hold the snapshot while using it.
const Category* BankSnapshot::category(const std::string& carParam) const {
    std::string p = toLower(trim(carParam));
    if (p.empty())
        return nullptr;
    // A number is only ever matched as an id: "3" finds id 3, and an unknown number gives null.
    // Imported codes hold letters and underscores only, so no code is lost this way.
    if (auto n = parseInt(p)) {
        for (auto& c : categories)
            if (c.id == *n)
                return &c;
        return nullptr;
    }
    for (auto& c : categories)
        if (c.type == p)
            return &c;
    return nullptr;
}

// Writes the object by hand rather than dumping it whole, because the byte position of each
// relative path has to be recorded. For {"image":"/uploads/a.png"} the cut is 10, just behind the
// quote that opens the path. Empty paths and full addresses get no cut.
MediaText questionMediaText(const json& record) {
    MediaText out;
    out.text.push_back('{');
    bool first = true;
    for (auto& [key, value] : record.items()) {
        if (!first)
            out.text += ',';
        first = false;
        out.text += dumpJson(key);
        out.text += ':';
        bool media = key == "image" || key == "question_voice" || key == "explain_voice";
        if (media && value.is_string()) {
            std::string path = value.get<std::string>();
            if (!path.empty() && path.rfind("http://", 0) != 0 && path.rfind("https://", 0) != 0) {
                // The base address is inserted directly before the path, so the slash must already
                // be in the text, as absoluteMedia would add it.
                if (path[0] != '/')
                    path.insert(path.begin(), '/');
                std::string quoted = dumpJson(path);
                out.text += '"';
                out.cuts.push_back(static_cast<std::uint32_t>(out.text.size()));
                // The opening quote is already written so that the cut falls after it; copying
                // from index 1 skips the one in quoted and keeps the closing one.
                out.text.append(quoted, 1, std::string::npos);
                continue;
            }
        }
        out.text += dumpJson(value);
    }
    out.text += '}';
    return out;
}

// Builds a language's texts on first use. The work runs outside the lock, so two threads may both
// build the list; the first to store it wins and both return that one.
std::shared_ptr<const std::vector<MediaText>> BankSnapshot::serialized(Lang lang) const {
    int l = static_cast<int>(lang);
    {
        std::lock_guard lock(_mutex);
        if (_serialized[l])
            return _serialized[l];
    }
    auto out = std::make_shared<std::vector<MediaText>>();
    out->reserve(questions.size());
    for (auto& q : questions)
        out->push_back(questionMediaText(q.text[l]));
    std::lock_guard lock(_mutex);
    if (!_serialized[l])
        _serialized[l] = out;
    return _serialized[l];
}

// The returned pointer keeps the answer alive even if storeReply empties the cache meanwhile.
std::shared_ptr<const SharedAnswer> BankSnapshot::cachedReply(const std::string& key) const {
    std::lock_guard lock(_mutex);
    auto it = _replies.find(key);
    return it == _replies.end() ? nullptr : it->second;
}

void BankSnapshot::storeReply(const std::string& key, std::shared_ptr<const SharedAnswer> value) const {
    // The answer is kept twice (data and the built envelope); bounded by size as well as count,
    // since paging values can be varied at will.
    size_t bytes = 2 * value->data().text.size() + key.size();
    std::lock_guard lock(_mutex);
    // A full cache is emptied as a whole instead of dropping single entries. An answer of 1 MiB
    // counts as 2 MiB plus its key, so the 32nd such answer passes the 64 MiB limit and starts the
    // cache afresh.
    if (_replies.size() >= 512 || _replyBytes + bytes > kReplyCacheBytes) {
        _replies.clear();
        _replyBytes = 0;
    }
    // A key that is already present keeps its first answer, and its bytes must not be counted
    // twice.
    if (_replies.emplace(key, std::move(value)).second)
        _replyBytes += bytes;
}

std::shared_ptr<BankSnapshot> loadSnapshot(Connection& c) {
    Transaction tx(c, TxMode::snapshot);
    QuestionStore store(c);
    auto snap = std::make_shared<BankSnapshot>();
    // Read inside the same transaction as the rows, so the number belongs to exactly this content.
    // A newer number on older rows would make Bank::current take them for up to date.
    snap->revision = store.revision();
    for (auto& row : store.categories()) {
        Category cat;
        cat.id = row.id;
        cat.type = row.type;
        cat.item = json{
            {"id", row.id},          {"pid", row.pid},           {"type", row.type},   {"name", row.name},
            {"ug_name", row.ugName}, {"pinyin", row.pinyin},     {"image", row.image}, {"desc", row.desc},
            {"status", row.status},  {"type_text", row.typeText}};
        snap->categories.push_back(std::move(cat));
    }
    for (auto& row : store.leimu())
        snap->leimu.push_back(json{{"id", row.id}, {"name", row.name}, {"ug_name", row.ugName}});
    store.forEachQuestion([&](const QuestionStore::QuestionRow& row) {
        BankQuestion q;
        q.id = row.id;
        q.kemu = static_cast<int>(row.kemu);
        q.type = static_cast<int>(row.type);
        // "xiaoche,huoche" gives two codes. Dropping empty parts keeps an empty column an empty
        // list, which forCar reads as every vehicle.
        for (auto& car : split(row.cars, ','))
            if (!car.empty())
                q.cars.push_back(car);
        q.leimu = row.leimu;
        q.jingxuan = row.jingxuan;
        json d = json::parse(row.data);
        q.hasImage = !trim(d.value("image", "")).empty();
        q.text[0] = questionText(q.id, q.kemu, q.type, q.leimu, d, Lang::zh);
        q.text[1] = questionText(q.id, q.kemu, q.type, q.leimu, d, Lang::ug);
        // The index is taken before the push, when the size equals the position the question is
        // about to get.
        snap->questionById[q.id] = snap->questions.size();
        snap->questions.push_back(std::move(q));
    });
    store.forEachSpecial([&](const QuestionStore::SpecialRow& row) {
        SpecialQuestion q;
        q.id = row.id;
        q.bank = row.bank;
        q.data = json::parse(row.data);
        if (auto it = q.data.find("car_types"); it != q.data.end() && it->is_array())
            for (auto& v : *it)
                q.carTypes.push_back(v.get<std::int64_t>());
        // The car types live on in carTypes only, so later uses of data do not carry them.
        q.data.erase("car_types");
        q.questionType = q.data.value("question_type", 1);
        q.testType = q.data.value("test_type", 0);
        q.difficulty = q.data.value("difficulty", 0);
        snap->specialById[q.id] = snap->specials.size();
        snap->specials.push_back(std::move(q));
    });
    for (auto& row : store.specialCategories()) {
        if (!snap->specialCategories.contains(row.bank))
            snap->specialCategories[row.bank] = json::array();
        snap->specialCategories[row.bank].push_back(
            json{{"id", row.id}, {"name", row.name}, {"ug_name", row.ugName}});
    }
    std::map<std::int64_t, std::string> typeNames;
    for (auto& row : store.signTypes()) {
        typeNames[row.id] = row.name;
        snap->signTypes.push_back(json{{"id", row.id}, {"name", row.name}});
    }
    store.forEachSign([&](const std::string& data) {
        json s = json::parse(data);
        // The importer stores icon_type_text empty and the name is filled in here, so the sign
        // types must be read before the signs. An unknown type gives an empty name.
        s["icon_type_text"] = typeNames[s.value("icon_type", std::int64_t{0})];
        snap->signs.push_back(std::move(s));
    });
    tx.commit();
    return snap;
}

// Returns the held snapshot while it matches the stored revision and loads a new one otherwise.
// Callers keep the pointer they got, so an older snapshot lives until its last user lets go.
std::shared_ptr<const BankSnapshot> Bank::current() {
    auto now = nowSeconds();
    std::shared_ptr<const BankSnapshot> snap;
    {
        std::shared_lock lock(_mutex);
        snap = _snap;
    }
    if (snap && _checkedAt.load() == now)
        return snap;
    // Stamped before the query, so other threads arriving in the same second return their snapshot
    // instead of querying too.
    _checkedAt = now;
    auto rev = parseInt(_db.setting("bank_revision").value_or("0")).value_or(0);
    if (snap && snap->revision == rev)
        return snap;
    std::unique_lock lock(_mutex);
    // Another thread may have loaded this revision while this one waited for the lock; its
    // snapshot is then used instead of loading again.
    if (_snap && _snap != snap && _snap->revision == rev)
        return _snap;
    // Loading under the exclusive lock keeps it to one load at a time; other callers wait until
    // the new snapshot is in place.
    _snap = loadSnapshot(_db.conn());
    return _snap;
}

} // namespace drovana::server
