/*
 * Checks a complete bank document and replaces the stored bank with it in one transaction.
 * validate runs first and collects normalized records in a Prepared value, throwing ImportError at
 * the first problem, so a refused document never reaches the database. Its sections depend on each
 * other: vehicle codes, category ids and sign type ids gathered early are what later records may
 * refer to, and one id set spans all questions. The data objects built here are what loadSnapshot
 * later parses, so their field names and defaults must suit it. Both writers end by bumping the
 * revision, which makes Bank::current reload.
 */
#include "bank_import.h"

#include "question_store.h"

#include <fstream>
#include <set>
#include <sstream>

namespace drovana::server {

namespace {
// Carries the label of the record being checked, so that messages read like: questions[3] (id 17):
// field "right": is required. Since fail never returns, the checks can use a value right after
// testing it.
struct Where {
    std::string record;
    [[noreturn]] void fail(const std::string& field, const std::string& what) const {
        throw ImportError(record + ": field \"" + field + "\": " + what);
    }
};

// Treats an explicit null like a missing key, which makes "optional" mean the same in every helper
// built on it. The pointer refers into o and is valid only as long as o is.
const json* field(const json& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() || it->is_null() ? nullptr : &*it;
}

// Whether a JSON number is a whole number the database can store (64 bits, signed); the reader
// keeps larger ones as unsigned, which would wrap round when read as signed.
bool storableInt(const json& v) {
    // 9223372036854775807 passes, while 9223372036854775808 is held as unsigned and refused.
    return v.is_number_integer() &&
           !(v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX));
}

// Numbers written with a fraction, even 5.0, are read as floating point and refused. The range has
// its own check so that the message tells the two cases apart.
std::int64_t wholeNumber(const json& v, const char* key, const Where& w) {
    if (!v.is_number_integer())
        w.fail(key, "must be a whole number");
    if (!storableInt(v))
        w.fail(key, "must be at most " + std::to_string(INT64_MAX));
    return v.get<std::int64_t>();
}

std::int64_t requireInt(const json& o, const char* key, const Where& w) {
    auto* v = field(o, key);
    if (!v)
        w.fail(key, "is required");
    return wholeNumber(*v, key, w);
}

// The fallback stands in for a missing or null value only; a value of the wrong type is still an
// error, not silently replaced.
std::int64_t optInt(const json& o, const char* key, std::int64_t fallback, const Where& w) {
    auto* v = field(o, key);
    if (!v)
        return fallback;
    return wholeNumber(*v, key, w);
}

// Blankness is judged on a trimmed copy, but the text is returned with its spaces, so callers that
// need an exact form must trim or check it themselves.
std::string requireText(const json& o, const char* key, const Where& w) {
    auto* v = field(o, key);
    if (!v)
        w.fail(key, "is required");
    if (!v->is_string())
        w.fail(key, "must be a text");
    if (trim(v->get<std::string>()).empty())
        w.fail(key, "must not be empty");
    return v->get<std::string>();
}

// Keeps "not given" (null) apart from an empty text. Records that store null for absent fields use
// this directly; the others go through optTextOr.
json optText(const json& o, const char* key, const Where& w) {
    auto* v = field(o, key);
    if (!v)
        return nullptr;
    if (!v->is_string())
        w.fail(key, "must be a text");
    return *v;
}

std::string optTextOr(const json& o, const char* key, const std::string& fallback, const Where& w) {
    json v = optText(o, key, w);
    return v.is_null() ? fallback : v.get<std::string>();
}

// Takes true and false as well as 0 and 1; missing or null counts as false.
bool optBool(const json& o, const char* key, const Where& w) {
    auto* v = field(o, key);
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number_integer() && (v->get<int>() == 0 || v->get<int>() == 1))
        return v->get<int>() == 1;
    w.fail(key, "must be true or false");
}

// Only the type is required: a missing or null list gives a shared empty array. That array is
// static because the result is a reference that must outlive the call.
const json& requireArray(const json& o, const char* key, const std::string& where) {
    static const json empty = json::array();
    auto* v = field(o, key);
    if (!v)
        return empty;
    if (!v->is_array())
        throw ImportError(where + ": \"" + key + "\" must be an array");
    return *v;
}

// Builds the label for error messages and makes sure the record is an object, which the field
// helpers rely on. The position counts from 0, and the id is added as found, before it has been
// checked.
Where recordAt(const std::string& section, size_t i, const json& rec) {
    std::string r = section + "[" + std::to_string(i) + "]";
    if (rec.is_object()) {
        auto it = rec.find("id");
        if (it != rec.end() && (it->is_number_integer() || it->is_string()))
            r += " (id " + (it->is_string() ? it->get<std::string>() : it->dump()) + ")";
    }
    // Tested after the label is built, so that even a record without any fields is reported with
    // its position.
    if (!rec.is_object())
        throw ImportError(r + ": must be an object");
    return Where{r};
}

// Returns an empty list when no options are given; choiceOptions decides whether that is allowed
// for the question type.
std::vector<std::string> options(const json& o, const Where& w) {
    std::vector<std::string> out;
    auto* v = field(o, "answer_options");
    if (!v)
        return out;
    if (!v->is_array())
        w.fail("answer_options", "must be an array of texts");
    for (auto& e : *v) {
        if (!e.is_string())
            w.fail("answer_options", "must be an array of texts");
        out.push_back(e.get<std::string>());
    }
    // The ordinary question form has only the four slots a to d, which specialAsQuestionModel
    // fills from this list.
    if (out.size() > 4)
        w.fail("answer_options", "at most 4 options");
    return out;
}

// Checks a letter answer: one letter of an existing option, or for multiple choice two or more
// distinct letters joined by "|".
void checkLetters(const std::string& right, int optionCount, bool multiple, const Where& w, const char* key) {
    auto parts = split(right, '|');
    if (!multiple && parts.size() != 1)
        w.fail(key, "must be a single letter");
    if (multiple && parts.size() < 2)
        w.fail(key, "must be two or more letters joined by \"|\", e.g. A|C");
    // The set serves to find repeats: "A|A" has two parts but only one distinct letter.
    std::set<std::string> seen;
    for (auto& p : parts) {
        // With 3 options the upper bound is 'D', so A, B and C pass. Lower-case letters lie above
        // the bound and fail.
        if (p.size() != 1 || p[0] < 'A' || p[0] >= 'A' + optionCount)
            w.fail(key, "\"" + right + "\" is not a letter of an existing option (A-" +
                            std::string(1, static_cast<char>('A' + optionCount - 1)) + ")");
        if (!seen.insert(p).second)
            w.fail(key, "repeats the letter " + p);
    }
}

// Registers a question id and refuses it if taken. The callers pass the same set for ordinary and
// special questions, so an id names one question across all banks.
void claimId(std::set<std::int64_t>& ids, std::int64_t id, const Where& w) {
    if (id <= 0)
        w.fail("id", "must be a positive whole number");
    if (!ids.insert(id).second)
        w.fail("id", "is used by another record (ids are unique across all banks)");
}

// The checked records waiting to be stored. Everything is gathered here before a transaction is
// opened, so a late error in the document has nothing to undo.
struct Prepared {
    // The fields that get their own columns stand beside data; the texts, options and answer
    // travel as one JSON value. cars holds the vehicle codes joined by commas.
    struct Q {
        std::int64_t id, kemu, type, leimu;
        bool jingxuan;
        std::string cars;
        json data;
    };
    std::vector<Q> questions;
    struct S {
        std::int64_t id;
        std::string bank;
        json data;
    };
    std::vector<S> specials;
    std::vector<json> categories, leimu, signTypes, signs;
    // In order: bank, id, name and Uyghur name, as importBank unpacks them.
    std::vector<std::tuple<std::string, std::int64_t, std::string, std::string>> specialCategories;
    json settings = json::object();
};

// These entries run through the same checks as listed ones, which also fill in the fields left out
// here, such as an empty image and the status "normal".
json defaultCategories() {
    return json::parse(R"([
 {"id":1,"pid":0,"type":"xiaoche","name":"小车","ug_name":"پىكاپ","pinyin":"xiaoche","desc":"C1/C2/C3","type_text":"C1/C2/C3"},
 {"id":2,"pid":0,"type":"huoche","name":"货车","ug_name":"يۈك ماشىنىسى","pinyin":"huoche","desc":"A2/B2","type_text":"A2/B2"},
 {"id":3,"pid":0,"type":"keche","name":"客车","ug_name":"ئاپتوبۇس","pinyin":"keche","desc":"A1/A3/B1","type_text":"A1/A3/B1"},
 {"id":4,"pid":0,"type":"motuoche","name":"摩托车","ug_name":"موتسىكلىت","pinyin":"motuoche","desc":"D/E/F","type_text":"D/E/F"}])");
}

json defaultLeimu() {
    return json::parse(R"([{"id":1,"name":"标志标线"},{"id":2,"name":"速度距离"},{"id":3,"name":"道路通行"},
 {"id":4,"name":"记分罚款"},{"id":5,"name":"手势仪表"},{"id":6,"name":"安全驾驶"}])");
}

// Vehicle types; the defaults when the document lists none. Returns the vehicle codes that
// questions may name in "cars".
std::set<std::string> validateCategories(const json& doc, Prepared& p) {
    // The defaults apply only when the key is absent. An explicit null or empty array counts as
    // given and ends in the error below for having no vehicle type. Either way the list is a
    // temporary kept alive by this reference.
    const json& cats =
        doc.contains("categories") ? requireArray(doc, "categories", "bank") : defaultCategories();
    std::set<std::string> carCodes;
    std::set<std::int64_t> catIds;
    for (size_t i = 0; i < cats.size(); ++i) {
        Where w = recordAt("categories", i, cats[i]);
        auto id = requireInt(cats[i], "id", w);
        if (id <= 0 || !catIds.insert(id).second)
            w.fail("id", "must be a unique positive whole number");
        // Normalized before the checks, so " XiaoChe " is stored as "xiaoche" and collides with an
        // existing "xiaoche".
        std::string type = toLower(trim(requireText(cats[i], "type", w)));
        // Codes are joined with commas in a question's cars column, so a comma inside one would
        // split it on loading. Digits are out as well, because BankSnapshot::category reads a
        // number as an id.
        if (type.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") != std::string::npos)
            w.fail("type", "must be a lower-case code such as xiaoche");
        if (!carCodes.insert(type).second)
            w.fail("type", "is used by another vehicle type");
        json item{{"id", id},
                  {"pid", optInt(cats[i], "pid", 0, w)},
                  {"type", type},
                  {"name", requireText(cats[i], "name", w)},
                  {"ug_name", optTextOr(cats[i], "ug_name", "", w)},
                  {"pinyin", optTextOr(cats[i], "pinyin", type, w)},
                  {"image", optTextOr(cats[i], "image", "", w)},
                  {"desc", optTextOr(cats[i], "desc", "", w)},
                  {"status", optTextOr(cats[i], "status", "normal", w)},
                  {"type_text", optTextOr(cats[i], "type_text", "", w)}};
        p.categories.push_back(std::move(item));
    }
    if (p.categories.empty())
        throw ImportError("categories: at least one vehicle type is needed");
    return carCodes;
}

// Question categories (leimu); the defaults when the document lists none. Returns their ids.
std::set<std::int64_t> validateLeimu(const json& doc, Prepared& p) {
    // An explicit empty list is allowed here, unlike for vehicle types; questions can then have no
    // category but 0.
    const json& leimu = doc.contains("leimu") ? requireArray(doc, "leimu", "bank") : defaultLeimu();
    std::set<std::int64_t> leimuIds;
    for (size_t i = 0; i < leimu.size(); ++i) {
        Where w = recordAt("leimu", i, leimu[i]);
        auto id = requireInt(leimu[i], "id", w);
        if (id <= 0 || !leimuIds.insert(id).second)
            w.fail("id", "must be a unique positive whole number");
        p.leimu.push_back(json{{"id", id},
                               {"name", requireText(leimu[i], "name", w)},
                               {"ug_name", optTextOr(leimu[i], "ug_name", "", w)}});
    }
    return leimuIds;
}

// The Uyghur texts of an ordinary question: only translatable fields, and the question itself
// whenever anything is translated.
json uyghurTexts(const json& ug, const Where& w) {
    if (!ug.is_object())
        w.fail("ug", "must be an object of Uyghur texts");
    json u = json::object();
    for (auto& [k, v] : ug.items()) {
        static const std::set<std::string> allowed{
            "question", "a", "b", "c", "d", "explain", "question_voice", "explain_voice"};
        // Unknown keys are refused rather than dropped, so a misspelled field name is noticed.
        // Answer and image are not translatable and come from the base record.
        if (!allowed.count(k))
            w.fail("ug." + k, "is not a translatable field");
        if (!v.is_string())
            w.fail("ug." + k, "must be a text");
        u[k] = v;
    }
    // questionText ignores a ug object that has no question, so the other translations would never
    // be shown. An empty object passes and simply means no translation.
    if (!u.empty() && !u.contains("question"))
        w.fail("ug.question", "is required when ug is given");
    return u;
}

// Ordinary questions. Their ids go into `ids`, which the special banks share.
void validateQuestions(const json& doc, const std::set<std::string>& carCodes,
                       const std::set<std::int64_t>& leimuIds, std::set<std::int64_t>& ids, Prepared& p) {
    const json& qs = requireArray(doc, "questions", "bank");
    for (size_t i = 0; i < qs.size(); ++i) {
        const json& q = qs[i];
        Where w = recordAt("questions", i, q);
        // Zero-initialized, because the numeric members have no defaults of their own.
        Prepared::Q out{};
        out.id = requireInt(q, "id", w);
        claimId(ids, out.id, w);
        out.kemu = requireInt(q, "kemu", w);
        if (out.kemu != 1 && out.kemu != 4)
            w.fail("kemu", "must be 1 or 4");
        out.type = requireInt(q, "type", w);
        if (out.type < 1 || out.type > 3)
            w.fail("type", "must be 1 (single choice), 2 (true/false) or 3 (multiple choice)");
        if (out.type == 3 && out.kemu != 4)
            w.fail("type", "multiple-choice questions belong to kemu 4");
        json d = json::object();
        d["question"] = requireText(q, "question", w);
        int optionCount = 0;
        for (const char* k : {"a", "b", "c", "d"}) {
            json v = optText(q, k, w);
            // A missing option is stored as "", so data always has all four option keys.
            d[k] = v.is_null() ? json("") : v;
            if (!trim(d[k].get<std::string>()).empty()) {
                // k[0] - 'a' is the option's position, and optionCount is the number filled so
                // far. With a and c filled but b blank, c arrives with position 2 and count 1 and
                // fails.
                if (optionCount != k[0] - 'a')
                    w.fail(k, "options must be filled from a onwards without gaps");
                ++optionCount;
            }
        }
        std::string right = requireText(q, "right", w);
        // A true/false question may leave its options out, so its answer is checked against the
        // fixed letters and not against the option count.
        if (out.type == 2) {
            if (right != "A" && right != "B")
                w.fail("right", "must be A (correct) or B (wrong) for a true/false question");
            // Options were filled without gaps, so a count of 2 means exactly a and b.
            if (optionCount != 0 && optionCount != 2)
                w.fail("a", "a true/false question has no options or exactly two");
        } else {
            if (optionCount < 2)
                w.fail("b", "a choice question needs at least options a and b");
            checkLetters(right, optionCount, out.type == 3, w, "right");
        }
        d["right"] = right;
        // Stored as "" and not null: questionText reads image, tags and area with a text default,
        // which covers a missing key but throws on a null.
        for (const char* k : {"explain", "image", "question_voice", "explain_voice", "tags", "area"})
            d[k] = optTextOr(q, k, "", w);
        if (auto* h = field(q, "hard")) {
            // A number is turned into text, 2 into "2", so that the field has one type. When hard
            // is missing no key is written, and questionText supplies "1".
            if (h->is_number_integer())
                d["hard"] = std::to_string(h->get<std::int64_t>());
            else if (h->is_string())
                d["hard"] = *h;
            else
                w.fail("hard", "must be a text or a whole number");
        }
        out.leimu = optInt(q, "leimu", 0, w);
        // 0 stands for no category and needs no entry in the list.
        if (out.leimu != 0 && !leimuIds.count(out.leimu))
            w.fail("leimu", "is not one of the listed categories");
        out.jingxuan = optBool(q, "jingxuan", w);
        if (auto* cars = field(q, "cars")) {
            if (!cars->is_array())
                w.fail("cars", "must be an array of vehicle codes");
            for (auto& car : *cars) {
                // The code must match the normalized form exactly, so "Xiaoche" is refused even if
                // the vehicle list spells it that way.
                if (!car.is_string() || !carCodes.count(car.get<std::string>()))
                    w.fail("cars", "must list known vehicle codes (" +
                                       (car.is_string() ? car.get<std::string>() : dumpJson(car)) + ")");
                if (!out.cars.empty())
                    out.cars += ',';
                // ["xiaoche","huoche"] becomes "xiaoche,huoche", which loadSnapshot splits again.
                // A missing or empty list leaves the text empty, meaning every vehicle.
                out.cars += car.get<std::string>();
            }
        }
        if (auto* ug = field(q, "ug"))
            d["ug"] = uyghurTexts(*ug, w);
        out.data = std::move(d);
        p.questions.push_back(std::move(out));
    }
}

// The answer options of a special-bank question: a true/false question (type 1) has exactly two,
// "正确" and "错误" when none are given; a choice question at least two.
std::vector<std::string> choiceOptions(const json& q, const Where& w, int questionType) {
    std::vector<std::string> opts = options(q, w);
    if (questionType == 1) {
        // The order matters, since the answer refers to the position: A or "1" is "正确", B or "2"
        // is "错误".
        if (opts.empty())
            opts = {"正确", "错误"};
        if (opts.size() != 2)
            w.fail("answer_options", "a true/false question has exactly two options");
    } else if (opts.size() < 2) {
        w.fail("answer_options", "a choice question needs at least two options");
    }
    return opts;
}

// Checks one question of a special bank and builds its stored record.
using SpecialQuestionCheck = json (*)(const json& q, const Where& w, std::int64_t id);

// Builds the stored record of this bank. Its type numbers differ from those of ordinary questions
// (1 is true/false, 2 single choice), and absent optional texts are kept as null.
json manfenxuexiQuestion(const json& q, const Where& w, std::int64_t id) {
    auto qt = optInt(q, "question_type", 1, w);
    if (qt < 1 || qt > 3)
        w.fail("question_type", "must be 1 (true/false), 2 (single choice) or 3 (multiple choice)");
    std::vector<std::string> opts = choiceOptions(q, w, static_cast<int>(qt));
    std::string right = requireText(q, "answer_correct", w);
    // The options are settled first, since their number limits the letters: a true/false question
    // accepts only A or B. Only type 3 takes several letters.
    checkLetters(right, static_cast<int>(opts.size()), qt == 3, w, "answer_correct");
    json d;
    d["id"] = id;
    d["car_type"] = 1;
    d["car_type_text"] = "";
    d["question_type"] = qt;
    d["question_type_text"] = "";
    d["question"] = requireText(q, "question", w);
    d["image"] = optText(q, "image", w);
    d["answer_options"] = opts;
    d["answer_correct"] = right;
    for (const char* k : {"keywords", "skill_text", "explain_text", "video_skill", "video_class",
                          "question_voice", "explain_voice"})
        d[k] = optText(q, k, w);
    return d;
}

// This bank gives the answer as an option number in text form and has no multiple-choice type, so
// it does its own answer check in place of checkLetters.
json zhuxiaohuifuQuestion(const json& q, const Where& w, std::int64_t id) {
    auto qt = optInt(q, "question_type", 1, w);
    if (qt < 1 || qt > 2)
        w.fail("question_type", "must be 1 (true/false) or 2 (single choice)");
    std::vector<std::string> opts = choiceOptions(q, w, static_cast<int>(qt));
    std::string right = requireText(q, "answer_correct", w);
    auto n = parseInt(right);
    // With three options "1" to "3" pass. Text with outer spaces is refused because the answer is
    // stored as written, and the later conversion to a letter compares it exactly.
    if (!n || *n < 1 || *n > static_cast<std::int64_t>(opts.size()) || trim(right) != right)
        w.fail("answer_correct",
               "must be the number of the right option, \"1\" to \"" + std::to_string(opts.size()) + "\"");
    json d;
    d["id"] = id;
    d["question_id"] = id;
    d["car_type_id"] = 1;
    d["car_type_name"] = "";
    d["car_subject_id"] = 1;
    d["car_subject_name"] = "科目一";
    d["question_type"] = qt;
    d["question_type_text"] = "";
    d["question"] = requireText(q, "question", w);
    d["image"] = optText(q, "image", w);
    d["gif"] = optText(q, "gif", w);
    d["answer_options"] = opts;
    d["answer_correct"] = right;
    for (const char* k : {"keywords", "skill_text", "explain_voice_text", "video_skill", "video_class",
                          "question_voice_man", "question_voice_woman", "skill_voice_man",
                          "skill_voice_woman", "explain_voice_man", "explain_voice_woman"})
        d[k] = optText(q, k, w);
    return d;
}

// Builds the record of the bank whose question text is called "title". Unlike in the other two
// banks, question_type has to be given, and absent texts become "" except where a wording is set.
json sanliQuestion(const json& q, const Where& w, std::int64_t id) {
    auto qt = requireInt(q, "question_type", w);
    if (qt < 1 || qt > 2)
        w.fail("question_type", "must be 1 (true/false) or 2 (single choice)");
    std::vector<std::string> opts = choiceOptions(q, w, static_cast<int>(qt));
    std::string right = requireText(q, "answer_correct", w);
    checkLetters(right, static_cast<int>(opts.size()), false, w, "answer_correct");
    auto testType = optInt(q, "test_type", 1, w);
    if (testType < 1)
        w.fail("test_type", "must be a positive whole number");
    auto difficulty = optInt(q, "difficulty", 1, w);
    // The range also guards the lookup in levels, where the difficulty is used directly as an
    // index.
    if (difficulty < 1 || difficulty > 3)
        w.fail("difficulty", "must be 1, 2 or 3");
    // Index 0 is a filler that lets difficulties 1 to 3 be looked up without subtracting.
    static const char* levels[] = {"", "简单", "中等", "困难"};
    json d;
    d["id"] = id;
    // Stored as text here, whereas the zhuxiaohuifu record holds the same field as a number.
    d["question_id"] = std::to_string(id);
    d["test_type"] = testType;
    d["test_type_text"] = optTextOr(q, "test_type_text", "三力测试", w);
    d["question_type"] = qt;
    d["question_type_text"] = "";
    d["title"] = requireText(q, "title", w);
    d["image"] = optTextOr(q, "image", "", w);
    d["answer_options"] = opts;
    d["answer_correct"] = right;
    d["explain"] = optTextOr(q, "explain", "", w);
    d["difficulty"] = difficulty;
    d["difficulty_text"] = levels[difficulty];
    return d;
}

// One special bank, when the document has it: its car types (three defaults when none are
// listed) and its questions, each checked by `check`. Question ids go into the shared `ids`; the
// sanli bank has no car types per question.
void validateSpecialBank(const json& doc, const char* bank, SpecialQuestionCheck check,
                         std::set<std::int64_t>& ids, Prepared& p) {
    // A bank that is missing or null is skipped without an error and adds no records.
    auto* sec = field(doc, bank);
    if (!sec)
        return;
    if (!sec->is_object())
        throw ImportError(std::string(bank) + ": must be an object");
    std::string b = bank;
    // A missing or null list selects the defaults; an explicit empty array means no car types at
    // all, and a question naming one then fails.
    const json* cats = field(*sec, "categories");
    json dflt = json::parse(
        R"([{"id":1,"name":"小车","ug_name":"پىكاپ"},{"id":2,"name":"货车","ug_name":"يۈك ماشىنىسى"},{"id":3,"name":"客车","ug_name":"ئاپتوبۇس"}])");
    const json& list = cats ? requireArray(*sec, "categories", b) : dflt;
    std::set<std::int64_t> carTypes;
    for (size_t i = 0; i < list.size(); ++i) {
        Where w = recordAt(b + ".categories", i, list[i]);
        auto id = requireInt(list[i], "id", w);
        if (id <= 0 || !carTypes.insert(id).second)
            w.fail("id", "must be a unique positive whole number");
        // Stored for each bank separately, so car type id 1 may exist in all of them; uniqueness
        // is checked only within this bank.
        p.specialCategories.emplace_back(b, id, requireText(list[i], "name", w),
                                         optTextOr(list[i], "ug_name", "", w));
    }
    const json& qs = requireArray(*sec, "questions", b);
    for (size_t i = 0; i < qs.size(); ++i) {
        Where w = recordAt(b + ".questions", i, qs[i]);
        auto id = requireInt(qs[i], "id", w);
        claimId(ids, id, w);
        // The check sees only the question itself. Car types are handled here because they depend
        // on the bank's own list gathered above.
        json d = check(qs[i], w, id);
        if (b != "sanli") {
            // The array is written even when the question names no car types; empty means it suits
            // every one.
            json ct = json::array();
            if (auto* v = field(qs[i], "car_types")) {
                if (!v->is_array())
                    w.fail("car_types", "must be an array of car type ids");
                for (auto& e : *v) {
                    // storableInt comes first, as it also rejects texts and other non-numbers
                    // before the value is read as an integer.
                    if (!storableInt(e) || !carTypes.count(e.get<std::int64_t>()))
                        w.fail("car_types", "must list car type ids of " + b + ".categories");
                    ct.push_back(e);
                }
            }
            d["car_types"] = ct;
        }
        p.specials.push_back(Prepared::S{id, b, std::move(d)});
    }
}

// Traffic-sign types. Returns their ids, which signs must use.
std::set<std::int64_t> validateSignTypes(const json& doc, Prepared& p) {
    // The list may be missing or empty, but then any sign in the document fails for lack of a
    // type.
    const json& types = requireArray(doc, "sign_types", "bank");
    std::set<std::int64_t> typeIds;
    for (size_t i = 0; i < types.size(); ++i) {
        Where w = recordAt("sign_types", i, types[i]);
        auto id = requireInt(types[i], "id", w);
        if (id <= 0 || !typeIds.insert(id).second)
            w.fail("id", "must be a unique positive whole number");
        p.signTypes.push_back(json{{"id", id}, {"name", requireText(types[i], "name", w)}});
    }
    return typeIds;
}

// Builds complete sign records, with absent texts as "" and an absent remark or category_id as
// null.
void validateSigns(const json& doc, const std::set<std::int64_t>& typeIds, Prepared& p) {
    const json& signs = requireArray(doc, "signs", "bank");
    // Signs have an id set of their own, so a sign and a question may share a number.
    std::set<std::int64_t> signIds;
    for (size_t i = 0; i < signs.size(); ++i) {
        Where w = recordAt("signs", i, signs[i]);
        auto id = requireInt(signs[i], "id", w);
        if (id <= 0 || !signIds.insert(id).second)
            w.fail("id", "must be a unique positive whole number");
        auto type = requireInt(signs[i], "icon_type", w);
        if (!typeIds.count(type))
            w.fail("icon_type", "is not one of sign_types");
        json cat = nullptr;
        if (auto* v = field(signs[i], "category_id")) {
            if (!v->is_number_integer())
                w.fail("category_id", "must be a whole number or null");
            cat = *v;
        }
        // icon_type_text stays empty because loadSnapshot fills it from the type's name when
        // reading the signs.
        p.signs.push_back(json{{"id", id},
                               {"code", optTextOr(signs[i], "code", "", w)},
                               {"name", requireText(signs[i], "name", w)},
                               {"icon_type", type},
                               {"icon_type_text", ""},
                               {"image", optTextOr(signs[i], "image", "", w)},
                               {"description", optTextOr(signs[i], "description", "", w)},
                               {"category_id", cat},
                               {"remark", optText(signs[i], "remark", w)}});
    }
}

// Server settings the bank may carry; only the registration switch so far.
void validateSettings(const json& doc, Prepared& p) {
    auto* s = field(doc, "settings");
    if (!s)
        return;
    if (!s->is_object())
        throw ImportError("settings: must be an object");
    // Other keys in the settings object are not looked at and are not stored.
    if (auto* r = field(*s, "register_enabled")) {
        if (!(r->is_number_integer() && (r->get<int>() == 0 || r->get<int>() == 1)) && !r->is_boolean())
            throw ImportError("settings: field \"register_enabled\": must be 0 or 1");
        // Settings are kept as text, so true and 1 both become "1", and false and 0 both become
        // "0".
        p.settings["register_enabled"] = (r->is_boolean() ? r->get<bool>() : r->get<int>() == 1) ? "1" : "0";
    }
}

// Checks the whole document, section by section in a fixed order (later sections refer to
// earlier ones), and returns the records ready to store.
Prepared validate(const json& doc) {
    if (!doc.is_object())
        throw ImportError("the bank must be a JSON object");
    Prepared p;
    std::set<std::int64_t> ids; // unique across the ordinary and all special banks
    // The returned sets are needed further down, so the vehicle types and categories must be
    // checked before the questions that name them.
    std::set<std::string> carCodes = validateCategories(doc, p);
    std::set<std::int64_t> leimuIds = validateLeimu(doc, p);
    validateQuestions(doc, carCodes, leimuIds, ids, p);
    // The special banks get the same ids set that the ordinary questions have just filled, which
    // is how a clash between banks is found. The error is reported on the later record.
    validateSpecialBank(doc, "manfenxuexi", manfenxuexiQuestion, ids, p);
    validateSpecialBank(doc, "zhuxiaohuifu", zhuxiaohuifuQuestion, ids, p);
    validateSpecialBank(doc, "sanli", sanliQuestion, ids, p);
    std::set<std::int64_t> signTypeIds = validateSignTypes(doc, p);
    validateSigns(doc, signTypeIds, p);
    validateSettings(doc, p);
    return p;
}

} // namespace

// Replaces the whole bank with the document's content and returns how many records of each kind it
// held. Nothing is merged: questions missing from the document are gone afterwards.
ImportSummary importBank(Connection& c, const json& doc) {
    // Stays ahead of the transaction, so a document with an error is refused while the stored bank
    // is untouched.
    Prepared p = validate(doc);
    Transaction tx(c);
    QuestionStore store(c);
    // Both writers take this lock right after opening their transaction and before reading or
    // changing bank rows; a new writer should keep that order.
    store.lockBank();
    store.clearBank();
    for (auto& cat : p.categories)
        store.addCategory(QuestionStore::CategoryRow{
            cat["id"].get<std::int64_t>(), cat["pid"].get<std::int64_t>(), cat["type"].get<std::string>(),
            cat["name"].get<std::string>(), cat["ug_name"].get<std::string>(),
            cat["pinyin"].get<std::string>(), cat["image"].get<std::string>(), cat["desc"].get<std::string>(),
            cat["status"].get<std::string>(), cat["type_text"].get<std::string>()});
    for (auto& l : p.leimu)
        store.addLeimu(QuestionStore::LeimuRow{l["id"].get<std::int64_t>(), l["name"].get<std::string>(),
                                               l["ug_name"].get<std::string>()});
    for (auto& q : p.questions)
        store.addQuestion(
            QuestionStore::QuestionRow{q.id, q.kemu, q.type, q.cars, q.leimu, q.jingxuan, dumpJson(q.data)});
    ImportSummary sum;
    for (auto& s : p.specials) {
        store.addSpecial(QuestionStore::SpecialRow{s.id, s.bank, dumpJson(s.data)});
        // validate produces only three bank names, so the last branch can count sanli without
        // testing for it. A fourth bank would need its own branch.
        if (s.bank == "manfenxuexi")
            ++sum.manfenxuexi;
        else if (s.bank == "zhuxiaohuifu")
            ++sum.zhuxiaohuifu;
        else
            ++sum.sanli;
    }
    for (auto& [bank, id, name, ug] : p.specialCategories)
        store.addSpecialCategory(QuestionStore::SpecialCategoryRow{bank, id, name, ug});
    for (auto& t : p.signTypes)
        store.addSignType(
            QuestionStore::SignTypeRow{t["id"].get<std::int64_t>(), t["name"].get<std::string>()});
    // The id and type are passed separately as well as inside the JSON text, which holds the
    // complete record that loadSnapshot reads back.
    for (auto& s : p.signs)
        store.addSign(s["id"].get<std::int64_t>(), s["icon_type"].get<std::int64_t>(), dumpJson(s));
    // Only settings found in the document are written; without register_enabled this loop does
    // nothing.
    for (auto& [k, v] : p.settings.items())
        putSetting(c, k, v.get<std::string>());
    // Bumped in the same transaction as the rows, so the new number and the new content become
    // visible together and a reload cannot pair one with the old state of the other.
    store.bumpRevision();
    tx.commit();
    sum.questions = p.questions.size();
    sum.signTypes = p.signTypes.size();
    sum.signs = p.signs.size();
    sum.categories = p.categories.size();
    return sum;
}

// Reads the whole file into memory and hands it to importBank. An unreadable file and invalid JSON
// are reported as ImportError with the path, like errors in the content.
ImportSummary importBankFile(Connection& c, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ImportError("cannot read " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    json doc;
    // Only the parsing is wrapped; errors raised by importBank pass through with the record label
    // they already carry.
    try {
        doc = json::parse(ss.str());
    } catch (const json::exception& e) {
        // Syntax errors and numbers beyond what the reader holds (1e400) alike.
        throw ImportError(path + " is not valid JSON: " + e.what());
    }
    return importBank(c, doc);
}

// Adds n generated questions next to the existing ones and returns the id of the first. They go
// straight to the store without the document checks, so the values built here must keep those
// rules by themselves.
std::int64_t addSyntheticQuestions(Connection& c, std::int64_t n) {
    std::int64_t first = 1000000;
    Transaction tx(c);
    QuestionStore store(c);
    store.lockBank();
    // Numbering starts at 1000000 or just behind the largest existing id: if that is 1000049, the
    // new questions begin at 1000050. The id is read under the bank lock and in the same
    // transaction as the inserts.
    first = std::max<std::int64_t>(first, store.largestQuestionId() + 1);
    for (std::int64_t i = 0; i < n; ++i) {
        std::int64_t id = first + i;
        // Every third question is kemu 4: i = 2, 5, 8 and so on.
        int kemu = i % 3 == 2 ? 4 : 1;
        // The last of every nine is multiple choice, and since 8 % 3 is 2 it falls on kemu 4, as
        // the import rules demand. Among the rest, even i gives single choice and odd i
        // true/false.
        int type = kemu == 4 && i % 9 == 8 ? 3 : (i % 2 == 0 ? 1 : 2);
        json d;
        d["question"] =
            "练习题 " + std::to_string(id) + "：机动车在道路上行驶时，驾驶人应当遵守哪一项通行规定？";
        if (type == 2) {
            d["a"] = "", d["b"] = "", d["c"] = "", d["d"] = "";
            // True/false questions have odd i, so i % 4 is 1 or 3 and both answers occur: i = 1
            // gives A, i = 3 gives B.
            d["right"] = i % 4 == 1 ? "A" : "B";
        } else {
            d["a"] = "按照交通信号通行";
            d["b"] = "在没有信号时随意通行";
            d["c"] = "遇行人时加速通过";
            d["d"] = "占用应急车道";
            // A multiple-choice answer needs at least two letters, joined in the form that
            // checkLetters accepts.
            d["right"] = type == 3 ? "A|B" : "A";
        }
        d["explain"] = "题中有“交通信号”。按照交通信号通行，√。";
        d["image"] = "", d["question_voice"] = "", d["explain_voice"] = "", d["tags"] = "", d["area"] = "";
        d["hard"] = "1";
        // The empty cars text offers the question to every vehicle. i % 6 + 1 runs through 1 to 6,
        // the ids of the default categories, and every tenth question is marked jingxuan.
        store.addQuestion(
            QuestionStore::QuestionRow{id, kemu, type, "", i % 6 + 1, i % 10 == 0, dumpJson(d)});
    }
    // Needed here too, or servers would keep their loaded snapshot without the added questions. It
    // happens even when n is 0 and nothing was added.
    store.bumpRevision();
    tx.commit();
    return first;
}

} // namespace drovana::server
