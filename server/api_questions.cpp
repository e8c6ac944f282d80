// Ordinary question lists, the simulated-exam set, and the wrong book, collection and exam logs.
#include "api_server.h"
#include "exam_log_store.h"
#include "question_store.h"

#include <algorithm>
#include <random>

namespace drovana::server {

namespace {
// One generator per thread, seeded at its first use there, so requests on different threads
// shuffle without a lock.
std::mt19937_64& rng() {
    thread_local std::mt19937_64 gen{std::random_device{}()};
    return gen;
}

// The vehicle type, subject and language a request names. `car` points into the snapshot it was
// read from, so the caller must hold that snapshot for as long as it uses the Scope.
struct Scope {
    const Category* car = nullptr;
    int exam = 1;
    Lang lang = Lang::zh;
};

Scope readScope(Call& c, const BankSnapshot& snap) {
    Scope s;
    std::string car = trim(c.param("car"));
    if (car.empty())
        throw ApiError("Missing parameter: car");
    s.car = snap.category(car);
    if (!s.car)
        throw ApiError("Unknown vehicle type: " + excerpt(car));
    auto exam = c.requiredInt("exam");
    // Checked on the wide integer before the cast, so a huge number cannot be narrowed into a
    // valid subject.
    if (exam < 1 || exam > 4)
        throw ApiError("Invalid exam: must be 1, 2, 3 or 4");
    s.exam = static_cast<int>(exam);
    std::string lang = toLower(trim(c.param("lang")));
    // A missing language means Chinese; an unknown one is refused rather than replaced.
    if (lang.empty() || lang == "zh" || lang == "cn")
        s.lang = Lang::zh;
    else if (lang == "ug")
        s.lang = Lang::ug;
    else
        throw ApiError("Invalid lang: must be zh or ug");
    return s;
}

// The bank a request about the learner's own records names: "" (absent) the subject's own, else one of
// the special banks, whose wrong book, collection and exam logs are kept apart from the subject's.
std::string readBank(Call& c) {
    // Compared as sent apart from the trimming: unlike lang and mode, the bank's name is not
    // lowercased, so it must arrive in lower case.
    std::string bank = trim(c.param("bank"));
    if (bank.empty() || bank == "manfenxuexi" || bank == "zhuxiaohuifu" || bank == "sanli")
        return bank;
    throw ApiError("Invalid bank: must be manfenxuexi, zhuxiaohuifu or sanli");
}

struct Paging {
    std::int64_t limit = 200;
    std::int64_t page = 1;
};

// Values below 1 are refused, which lets the callers divide by the limit and subtract 1 from the
// page without a check of their own.
Paging readPaging(Call& c) {
    Paging p;
    p.limit = c.intParam("limit", 200);
    p.page = c.intParam("page", 1);
    if (p.limit < 1)
        throw ApiError("Invalid limit: must be at least 1");
    if (p.page < 1)
        throw ApiError("Invalid page: must be at least 1");
    // Too large a limit is cut, not refused: 5000 becomes 1000, and the reply reports 1000 as its
    // limit.
    p.limit = std::min<std::int64_t>(p.limit, 1000);
    return p;
}

// Anything else, an absent parameter included, counts as false and is not an error.
bool truthy(const std::string& v) {
    std::string l = toLower(trim(v));
    return l == "1" || l == "true" || l == "yes";
}

// Returns positions in snap.questions, in the bank's order. The same positions index the list that
// serialized() gives, so callers can pick the texts without looking the questions up again.
std::vector<size_t> select(const BankSnapshot& snap, const Scope& s,
                           const std::function<bool(const BankQuestion&)>& keep) {
    std::vector<size_t> out;
    for (size_t i = 0; i < snap.questions.size(); ++i) {
        auto& q = snap.questions[i];
        if (q.kemu == s.exam && q.forCar(s.car->type) && keep(q))
            out.push_back(i);
    }
    return out;
}

// {"list":[...],"total":N,"page":P,"limit":L} from already serialized question texts. Pages past
// the end are empty; the offset is never computed where it could overflow.
MediaText listReply(const std::vector<const MediaText*>& items, size_t total, const Paging& p) {
    MediaText out;
    out.text = "{\"list\":[";
    auto limit = static_cast<std::uint64_t>(p.limit);
    auto skipPages = static_cast<std::uint64_t>(p.page - 1);
    // The rounded-up division gives the number of pages. With 450 items and a limit of 200 there
    // are 3: page 3 skips 2 and runs from 400 to 450, while page 4 skips 3, so begin becomes 450
    // and the list is empty. With no items there are 0 pages and even page 1 is empty. The
    // multiplication is reached only for a page that exists, so its result stays below the item
    // count.
    size_t begin = skipPages >= (items.size() + limit - 1) / limit ? items.size() : skipPages * limit;
    size_t end = std::min<size_t>(items.size(), begin + limit);
    for (size_t i = begin; i < end; ++i) {
        if (i > begin)
            out.text += ',';
        out.append(*items[i]);
    }
    out.text += "],\"total\":" + std::to_string(total) + ",\"page\":" + std::to_string(p.page) +
                ",\"limit\":" + std::to_string(p.limit) + "}";
    return out;
}

// The user's wrong book or collection, in the order the ids were added.
void membershipList(Call& c, const BankSnapshot& snap, const Scope& s, const std::string& mode,
                    bool countOnly) {
    auto ids = QuestionStore(c.server.db().conn())
                   .listIds(mode == "cuoti" ? StudyList::wrongBook : StudyList::collection, c.userId,
                            s.car->type, s.exam, readBank(c));
    auto texts = snap.serialized(s.lang);
    std::vector<MediaText> specials;
    specials.reserve(ids.size());
    std::vector<const MediaText*> items;
    // Indexes stay right while `specials` is being filled; the pointers in `items` are taken only
    // once it is complete, since a vector that grows may move its elements.
    std::vector<std::pair<bool, size_t>> refs; // (is special, index)
    for (auto id : ids) {
        // An id found neither among the questions nor among the specials is passed over and not
        // counted: of the ids 5, 9 and 12 with 9 gone from the bank, the list has 2 entries and
        // the total is 2.
        if (auto it = snap.questionById.find(id); it != snap.questionById.end()) {
            refs.emplace_back(false, it->second);
        } else if (auto sp = snap.specialById.find(id); sp != snap.specialById.end()) {
            specials.push_back(questionMediaText(specialAsQuestionModel(snap.specials[sp->second])));
            refs.emplace_back(true, specials.size() - 1);
        }
    }
    // Answered after the ids were looked up, so the number agrees with the total of the full list.
    // Paging is not read on this path.
    if (countOnly)
        return c.ok(json{{"total", refs.size()}});
    for (auto& [special, idx] : refs)
        items.push_back(special ? &specials[idx] : &(*texts)[idx]);
    c.okRaw(listReply(items, items.size(), readPaging(c)).withBase(c.baseJson));
}

// Serves the three question routes. The mode becomes a filter, and the filtered questions are sent
// a page at a time; replies in a fixed order are kept on the snapshot and reused, while shuffled
// ones are built for each request.
void questionList(Call& c, const std::string& kind) {
    auto snap = c.server.bank().current();
    Scope s = readScope(c, *snap);
    std::string mode = toLower(trim(c.param("mode")));
    bool countOnly = truthy(c.param("countOnly"));
    std::int64_t leimu = 0;
    // These two routes set the mode themselves, so a mode sent by the client is ignored there.
    if (kind == "jingxuan") {
        mode = "jingxuan";
    } else if (kind == "leimu") {
        leimu = c.requiredInt("leimu");
        mode = "leimu";
    }
    if (mode.empty())
        mode = "order";
    // These lists depend on the user, so they branch off before the reply cache, whose key holds
    // no user.
    if (mode == "cuoti" || mode == "collect")
        return membershipList(c, *snap, s, mode, countOnly);

    std::function<bool(const BankQuestion&)> keep;
    bool shuffled = false;
    if (mode == "order")
        keep = [](auto&) { return true; };
    else if (mode == "random")
        keep = [](auto&) { return true; }, shuffled = true;
    else if (mode == "danxuan")
        keep = [](auto& q) { return q.type == 1; };
    else if (mode == "panduan")
        keep = [](auto& q) { return q.type == 2; };
    else if (mode == "duoxuan")
        keep = [](auto& q) { return q.type == 3; };
    else if (mode == "pic")
        keep = [](auto& q) { return q.hasImage; };
    else if (mode == "jingxuan")
        keep = [](auto& q) { return q.jingxuan; }, shuffled = true;
    else if (mode == "leimu")
        keep = [leimu](auto& q) { return q.leimu == leimu; };
    else
        throw ApiError("Unknown mode: " + excerpt(mode));

    // Counts the whole selection before paging is read, so limit and page neither affect the
    // number nor get checked.
    if (countOnly)
        return c.ok(json{{"total", select(*snap, s, keep).size()}});
    Paging p = readPaging(c);
    std::string key;
    if (!shuffled) {
        // The key must name everything the reply depends on: language, vehicle type, subject,
        // mode, leimu, limit and page. A new filter that is left out of it would make one request
        // receive another's questions. The base address is left out on purpose, since the stored
        // reply is kept without it.
        key = std::to_string(static_cast<int>(s.lang)) + '|' + s.car->type + '|' + std::to_string(s.exam) +
              '|' + mode + '|' + std::to_string(leimu) + '|' + std::to_string(p.limit) + '|' +
              std::to_string(p.page);
        if (auto hit = snap->cachedReply(key))
            return c.okShared(*hit);
    }
    auto idx = select(*snap, s, keep);
    // The whole selection is shuffled before the page is cut, so even a short page draws from all
    // matching questions.
    if (shuffled)
        std::shuffle(idx.begin(), idx.end(), rng());
    auto texts = snap->serialized(s.lang);
    std::vector<const MediaText*> items;
    items.reserve(idx.size());
    for (auto i : idx)
        items.push_back(&(*texts)[i]);
    // Not stored, because a reused reply would give the same order again.
    if (shuffled)
        return c.okRaw(listReply(items, items.size(), p).withBase(c.baseJson));
    // Stored before any base is put in, unlike the shuffled reply above, so one copy can serve
    // requests that came in under different addresses.
    auto reply = std::make_shared<const SharedAnswer>(listReply(items, items.size(), p));
    snap->storeReply(key, reply);
    c.okShared(*reply);
}

// Enough questions of every type for the largest simulated exam, shuffled on each request.
void flutterExam(Call& c) {
    auto snap = c.server.bank().current();
    Scope s = readScope(c, *snap);
    auto texts = snap->serialized(s.lang);
    std::vector<size_t> chosen;
    // At most 40 of type 2, 60 of type 1 and 20 of type 3, so 120 in all.
    for (auto [type, count] : {std::pair{2, 40}, std::pair{1, 60}, std::pair{3, 20}}) {
        // The init capture is needed because a structured binding cannot be captured by its plain
        // name before C++20.
        auto idx = select(*snap, s, [type = type](auto& q) { return q.type == type; });
        // Shuffled before the cut, so that the cut leaves a random sample and not the first
        // questions of the bank. A type with fewer questions than its count is taken whole.
        std::shuffle(idx.begin(), idx.end(), rng());
        if (idx.size() > static_cast<size_t>(count))
            idx.resize(static_cast<size_t>(count));
        chosen.insert(chosen.end(), idx.begin(), idx.end());
    }
    // Mixes the types, which up to here stand in three blocks.
    std::shuffle(chosen.begin(), chosen.end(), rng());
    MediaText out;
    out.text = "[";
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (i)
            out.text += ',';
        out.append((*texts)[chosen[i]]);
    }
    out.text += ']';
    c.okRaw(out.withBase(c.baseJson));
}

// The bank's revision: it changes with every import, so a client keeping the bank asks this before
// fetching anything again.
void bankRevision(Call& c) {
    c.ok(json{{"revision", c.server.bank().current()->revision}});
}

// Flips the membership of (user, car, exam, id): present -> removed, absent -> added.
void toggle(Call& c, const std::string& mode) {
    auto snap = c.server.bank().current();
    Scope s = readScope(c, *snap);
    auto id = c.requiredInt("id");
    if (id <= 0)
        throw ApiError("Invalid id: must be a positive whole number");
    // Special questions can be kept as well, so either map will do; an id unknown to both is
    // refused before anything is written.
    if (!snap->questionById.count(id) && !snap->specialById.count(id))
        throw ApiError("Question not found");
    bool added = QuestionStore(c.server.db().conn())
                     .flip(mode == "cuoti" ? StudyList::wrongBook : StudyList::collection, c.userId,
                           s.car->type, s.exam, readBank(c), id, nowSeconds());
    c.ok(json{{"id", id}, {"state", added ? 1 : 0}});
}

void examlog(Call& c) {
    auto snap = c.server.bank().current();
    Scope s = readScope(c, *snap);
    auto score = c.requiredInt("score");
    // Both may be left out and then count as 0. Each is bounded by itself, at 10080 for minut and
    // 604800 for sikut; the two are not compared with each other.
    auto minut = c.intParam("minut", 0);
    auto sikut = c.intParam("sikut", 0);
    if (score < 0 || score > 1000)
        throw ApiError("Invalid score");
    // An exam lasts 45 minutes; a week bounds any paused attempt.
    if (minut < 0 || minut > 7 * 24 * 60 || sikut < 0 || sikut > 7 * 24 * 3600)
        throw ApiError("Invalid duration");
    // The client's own id for this log: a report sent again (after a lost answer) is stored once.
    std::string clientId = trim(c.param("client_id"));
    // An empty id passes, as there is no character to object to. The length is in bytes, which
    // equals characters here because only ASCII is let through.
    if (clientId.size() > 64 ||
        clientId.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") !=
            std::string::npos)
        throw ApiError("Invalid client_id: at most 64 letters, digits, '-' or '_'");
    std::int64_t id = ExamLogStore(c.server.db().conn())
                          .add(ExamLog{0, c.userId, s.car->type, s.exam, score, minut, sikut, nowSeconds(),
                                       clientId, readBank(c)});
    c.ok(json{{"id", id}});
}

// The signed-in user's own exam logs of one vehicle type and subject, newest first, a page at a time.
void examlogs(Call& c) {
    auto snap = c.server.bank().current();
    Scope s = readScope(c, *snap);
    Paging p = readPaging(c);
    // Read before the transaction begins, like the other parameters, so a bad request fails
    // without opening one.
    std::string bank = readBank(c);
    auto& conn = c.server.db().conn();
    ExamLogStore logs(conn);
    // The count and the page come from one view of the table.
    Transaction tx(conn, TxMode::snapshot);
    std::int64_t total = logs.count(c.userId, s.car->type, s.exam, bank);
    json list = json::array();
    // Pages past the end are empty; the offset is only computed where it cannot overflow (it is then
    // at most the total).
    auto limit = static_cast<std::uint64_t>(p.limit);
    auto skipPages = static_cast<std::uint64_t>(p.page - 1);
    // With a total of 450 and a limit of 200, pages 1 to 3 are fetched at offsets 0, 200 and 400,
    // and page 4 runs no query. A total of 0 gives 0 pages, so nothing is fetched then either.
    if (skipPages < (static_cast<std::uint64_t>(total) + limit - 1) / limit)
        for (auto& log : logs.page(c.userId, s.car->type, s.exam, bank, p.limit,
                                   static_cast<std::int64_t>(skipPages * limit)))
            list.push_back(json{{"id", log.id},
                                {"car", log.car},
                                {"exam", s.exam},
                                {"score", log.score},
                                {"minut", log.minut},
                                {"sikut", log.sikut},
                                {"created_at", log.createdAt},
                                {"client_id", log.clientId},
                                {"bank", log.bank}});
    // Nothing was written; this ends the snapshot before the answer is made.
    tx.commit();
    c.ok(json{{"list", std::move(list)}, {"total", total}, {"page", p.page}, {"limit", p.limit}});
}
} // namespace

// Routes that differ in one word share a handler: the word passed to questionList picks the kind
// of list, and the one passed to toggle picks the wrong book for "cuoti" and the collection for
// anything else.
void registerQuestionRoutes(ApiServer& s) {
    s.route("/api/index/flutterQuestions", [](Call& c) { questionList(c, "questions"); });
    s.route("/api/qutyarapi/getJingxuanQuestions", [](Call& c) { questionList(c, "jingxuan"); });
    s.route("/api/qutyarapi/getLeimuQuestions", [](Call& c) { questionList(c, "leimu"); });
    s.route("/api/index/flutterExam", flutterExam);
    s.route("/api/index/bankRevision", bankRevision, false, true);
    s.route("/api/index/cuoti", [](Call& c) { toggle(c, "cuoti"); });
    s.route("/api/index/like", [](Call& c) { toggle(c, "collect"); });
    s.route("/api/index/examlog", examlog);
    s.route("/api/index/examlogs", examlogs);
}

} // namespace drovana::server
