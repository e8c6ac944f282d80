// The full-score study, cancellation-recovery and three-ability banks, each in its own record form.
#include "api_server.h"

#include <algorithm>
#include <random>

namespace drovana::server {

namespace {
std::mt19937_64& rng() {
    thread_local std::mt19937_64 gen{std::random_device{}()};
    return gen;
}

const char* typeName(int t) {
    switch (t) {
    case 1:
        return "判断题";
    case 2:
        return "单选题";
    case 3:
        return "多选题";
    default:
        return "";
    }
}

// A carType of 0 or less means no filter, and a question with an empty carTypes list fits every
// car type. Otherwise the type has to be listed: a question with {1, 3} matches 3 but not 2.
bool matchesCar(const SpecialQuestion& q, std::int64_t carType) {
    return carType <= 0 || q.carTypes.empty() ||
           std::find(q.carTypes.begin(), q.carTypes.end(), carType) != q.carTypes.end();
}

std::string categoryName(const BankSnapshot& snap, const std::string& bank, std::int64_t id) {
    // An unknown bank or id gives an empty name, not an error. The lookup uses find because the
    // snapshot is const, where operator[] on a missing key is undefined.
    if (auto it = snap.specialCategories.find(bank); it != snap.specialCategories.end())
        for (auto& c : *it)
            if (c.value("id", std::int64_t{0}) == id)
                return c.value("name", "");
    return {};
}

// The result points into snap.specials and keeps its order, so callers hold the snapshot in a
// local until their reply is built.
std::vector<const SpecialQuestion*> pick(const BankSnapshot& snap, const std::string& bank,
                                         const std::function<bool(const SpecialQuestion&)>& keep) {
    std::vector<const SpecialQuestion*> out;
    for (auto& q : snap.specials)
        if (q.bank == bank && keep(q))
            out.push_back(&q);
    return out;
}

std::int64_t readCarType(Call& c) {
    auto v = c.intParam("car_type", 0);
    if (v < 0)
        throw ApiError("Invalid car_type");
    return v;
}

// 0 stands for no type filter. maxType is the bank's highest type, so 3 passes for a bank with
// three types and throws for one with two.
std::int64_t readQuestionType(Call& c, int maxType) {
    auto v = c.intParam("question_type", 0);
    if (v < 0 || v > maxType)
        throw ApiError("Invalid question_type");
    return v;
}

size_t readCount(Call& c, std::int64_t fallback) {
    auto v = c.intParam("count", fallback);
    if (v < 1)
        throw ApiError("Invalid count: must be at least 1");
    // Too large a count is cut quietly, while one below 1 is refused above: 9999 becomes 500, 0
    // throws.
    return static_cast<size_t>(std::min<std::int64_t>(v, 500));
}

bool readRandom(Call& c) {
    auto v = c.intParam("random", 0);
    if (v != 0 && v != 1)
        throw ApiError("Invalid random: must be 0 or 1");
    return v == 1;
}

// The record as the client reads it: the requested car type filled in, media as full addresses.
json outputRecord(const BankSnapshot& snap, const SpecialQuestion& q, std::int64_t carType,
                  const std::string& base) {
    // The fields below go into a copy, because the record in the snapshot is shared by all
    // requests reading it.
    json d = q.data;
    // The requested type wins, then the question's first listed one, then 1. With carTypes {3, 5},
    // a request for 5 gives 5 and a request without a type gives 3.
    std::int64_t car = carType > 0 ? carType : (q.carTypes.empty() ? 1 : q.carTypes.front());
    if (q.bank == "manfenxuexi") {
        d["car_type"] = car;
        d["car_type_text"] = categoryName(snap, q.bank, car);
        d["question_type_text"] = typeName(q.questionType);
        absolutizeMedia(d, base, {"image", "video_skill", "video_class", "question_voice", "explain_voice"});
    } else if (q.bank == "zhuxiaohuifu") {
        d["car_type_id"] = car;
        d["car_type_name"] = categoryName(snap, q.bank, car);
        d["question_type_text"] = typeName(q.questionType);
        absolutizeMedia(d, base,
                        {"image", "gif", "video_skill", "video_class", "question_voice_man",
                         "question_voice_woman", "skill_voice_man", "skill_voice_woman", "explain_voice_man",
                         "explain_voice_woman"});
    } else {
        // No car field is written in this branch, so the 0 that the sanli handlers pass as carType
        // never shows in their output.
        d["question_type_text"] = typeName(q.questionType);
        absolutizeMedia(d, base, {"image"});
    }
    return d;
}

void getConfig(Call& c, const std::string& bank) {
    auto snap = c.server.bank().current();
    json cats = json::array();
    if (auto it = snap->specialCategories.find(bank); it != snap->specialCategories.end()) {
        // Each category is copied, so adding its count leaves the snapshot unchanged.
        for (auto cat : *it) {
            auto id = cat.value("id", std::int64_t{0});
            // Counted by the same rule that filters the questions, so one question can count in
            // several categories. For three questions with types {1}, {1, 2} and {}, category 1
            // gets 3 and category 2 gets 2.
            cat["count"] = pick(*snap, bank, [id](auto& q) { return matchesCar(q, id); }).size();
            cats.push_back(std::move(cat));
        }
    }
    c.ok(json{{"categories", std::move(cats)}});
}

// Types without questions are listed with a count of 0. A question whose type lies outside 1 to
// maxType adds to the total only, so the type counts need not add up to it.
json statistics(const BankSnapshot& snap, const std::string& bank, std::int64_t carType, int maxType) {
    auto all = pick(snap, bank, [carType](auto& q) { return matchesCar(q, carType); });
    json types = json::array();
    for (int t = 1; t <= maxType; ++t) {
        auto n = std::count_if(all.begin(), all.end(), [t](auto* q) { return q->questionType == t; });
        types.push_back(json{{"type", t}, {"name", typeName(t)}, {"count", n}});
    }
    return json{{"total", all.size()}, {"types", std::move(types)}};
}

void getStatistics(Call& c, const std::string& bank, int maxType) {
    auto snap = c.server.bank().current();
    c.ok(statistics(*snap, bank, readCarType(c), maxType));
}

void getTestQuestions(Call& c, const std::string& bank, int maxType) {
    auto snap = c.server.bank().current();
    // The parameters are all read before the bank is searched, so a bad one throws before that
    // work is done.
    auto carType = readCarType(c);
    auto qt = readQuestionType(c, maxType);
    size_t count = readCount(c, 50);
    bool random = readRandom(c);
    auto list = pick(*snap, bank,
                     [&](auto& q) { return matchesCar(q, carType) && (qt == 0 || q.questionType == qt); });
    // Taken before the cut, so it tells how many questions match, not how many are sent: 120
    // matches with a count of 50 give a total of 120.
    size_t total = list.size();
    // The shuffle has to come before the cut. The other way round, the same first questions of the
    // bank would be sent each time, only in another order.
    if (random)
        std::shuffle(list.begin(), list.end(), rng());
    if (list.size() > count)
        list.resize(count);
    json out = json::array();
    for (auto* q : list)
        out.push_back(outputRecord(*snap, *q, carType, c.base));
    c.ok(json{{"questions", std::move(out)}, {"total", total}});
}

std::function<bool(const SpecialQuestion&)> sanliFilter(Call& c) {
    auto testType = c.intParam("test_type", 0);
    auto qt = readQuestionType(c, 2);
    auto difficulty = c.intParam("difficulty", 0);
    if (testType < 0 || difficulty < 0)
        throw ApiError("Invalid test_type or difficulty");
    // Captured by value, because the returned filter runs after this function's locals are gone.
    return [=](const SpecialQuestion& q) {
        return (testType == 0 || q.testType == testType) && (qt == 0 || q.questionType == qt) &&
               (difficulty == 0 || q.difficulty == difficulty);
    };
}

void sanliTestQuestions(Call& c) {
    auto snap = c.server.bank().current();
    auto keep = sanliFilter(c);
    size_t count = readCount(c, 10);
    bool random = readRandom(c);
    auto list = pick(*snap, "sanli", keep);
    size_t total = list.size();
    if (random)
        std::shuffle(list.begin(), list.end(), rng());
    if (list.size() > count)
        list.resize(count);
    json out = json::array();
    for (auto* q : list)
        out.push_back(outputRecord(*snap, *q, 0, c.base));
    c.ok(json{{"questions", std::move(out)}, {"total", total}});
}

void sanliQuestionList(Call& c) {
    auto snap = c.server.bank().current();
    auto keep = sanliFilter(c);
    auto page = c.intParam("page", 1);
    auto pageSize = c.intParam("pageSize", 100);
    if (page < 1)
        throw ApiError("Invalid page: must be at least 1");
    if (pageSize < 1)
        throw ApiError("Invalid pageSize: must be at least 1");
    // The reply reports this capped size and derives totalPages from it, so a client that asked
    // for 1000 sees 500 and can still page correctly.
    pageSize = std::min<std::int64_t>(pageSize, 500);
    auto list = pick(*snap, "sanli", keep);
    json out = json::array();
    // Pages past the end are empty; the offset is never computed where it could overflow.
    auto size = static_cast<std::uint64_t>(pageSize);
    auto skipPages = static_cast<std::uint64_t>(page - 1);
    // With 250 questions and a size of 100 there are 3 pages: page 3 skips 2 and begins at 200,
    // page 4 skips 3 and begins at 250, which yields nothing. The product is formed only when it
    // is below the list's size.
    size_t begin = skipPages >= (list.size() + size - 1) / size ? list.size() : skipPages * size;
    for (size_t i = begin; i < list.size() && i < begin + static_cast<size_t>(pageSize); ++i)
        out.push_back(outputRecord(*snap, *list[i], 0, c.base));
    auto total = static_cast<std::int64_t>(list.size());
    // totalPages rounds up, so 250 questions at 100 each make 3 pages, and an empty list makes 0.
    c.ok(json{{"list", std::move(out)},
              {"total", total},
              {"page", page},
              {"pageSize", pageSize},
              {"totalPages", (total + pageSize - 1) / pageSize}});
}
} // namespace

void registerSpecialRoutes(ApiServer& s) {
    for (auto [prefix, bank, maxType] : {std::tuple{"/api/manfenxuexiapi/", "manfenxuexi", 3},
                                         std::tuple{"/api/zhuxiaohuifuapi/", "zhuxiaohuifu", 2}}) {
        // Each handler takes its own copy of the bank name and type limit, since it runs after
        // this loop has ended.
        std::string b = bank;
        int m = maxType;
        s.route(std::string(prefix) + "getConfig", [b](Call& c) { getConfig(c, b); });
        s.route(std::string(prefix) + "getStatistics", [b, m](Call& c) { getStatistics(c, b, m); });
        s.route(std::string(prefix) + "getTestQuestions", [b, m](Call& c) { getTestQuestions(c, b, m); });
    }
    // This bank is counted without a car type: the 0 turns that filter off, and a car_type in the
    // request is not read.
    s.route("/api/sanliapi/getStatistics", [](Call& c) {
        auto snap = c.server.bank().current();
        c.ok(statistics(*snap, "sanli", 0, 2));
    });
    s.route("/api/sanliapi/getTestQuestions", sanliTestQuestions);
    s.route("/api/sanliapi/getQuestionList", sanliQuestionList);
}

} // namespace drovana::server
