// Traffic signs and the version check.
#include "api_server.h"
#include "release_store.h"

namespace drovana::server {

namespace {
void getIconTypes(Call& c) {
    auto snap = c.server.bank().current();
    json out = json::array();
    // By value: the count is added to the copy, not to the shared snapshot.
    for (auto t : snap->signTypes) {
        auto id = t.value("id", std::int64_t{0});
        size_t n = 0;
        for (auto& s : snap->signs)
            if (s.value("icon_type", std::int64_t{0}) == id)
                ++n;
        t["count"] = n;
        out.push_back(std::move(t));
    }
    c.ok(out);
}

void getAllIcons(Call& c) {
    auto snap = c.server.bank().current();
    auto type = c.intParam("icon_type", 0);
    json icons = json::array();
    for (auto& s : snap->signs) {
        // Type 0, also the default, lets every sign through.
        if (type != 0 && s.value("icon_type", std::int64_t{0}) != type)
            continue;
        json item = s;
        absolutizeMedia(item, c.base, {"image"});
        icons.push_back(std::move(item));
    }
    c.ok(json{{"icons", std::move(icons)}});
}

void checkVersion(Call& c) {
    std::string current = trim(c.param("version"));
    if (current.empty())
        throw ApiError("Missing parameter: version");
    if (!isValidVersion(current))
        throw ApiError("Invalid version: " + excerpt(current));
    std::vector<Release> all = ReleaseStore(c.server.db().conn()).all();
    // Newest by version number, not by place in the list; of equal versions the later in the list
    // wins. The pointer is into `all`, which must stay unchanged while it is used.
    const Release* newest = nullptr;
    for (auto& p : all)
        if (!newest || compareVersions(p.version, newest->version) >= 0)
            newest = &p;
    bool has = newest && compareVersions(newest->version, current) > 0;
    bool enforce = false;
    // A required release that the client skipped makes the update required even when the newest
    // one is not: from 1.0, with 1.1 enforced and 1.2 newest, enforce is 1, while from 1.1 it is
    // 0.
    if (has)
        for (auto& p : all)
            if (p.enforce && compareVersions(p.version, current) > 0 &&
                compareVersions(p.version, newest->version) <= 0)
                enforce = true;
    // The keys are the same with or without an update; without one, newversion repeats the
    // client's own version and the texts are empty.
    json out;
    out["hasUpdate"] = has ? 1 : 0;
    out["enforce"] = enforce ? 1 : 0;
    out["newversion"] = has ? newest->version : current;
    out["downloadurl"] = has ? c.base + "/api/updata/" + newest->file : "";
    out["packagesize"] = has ? humanSize(static_cast<std::uint64_t>(newest->size)) : "";
    out["upgradetext"] = has ? newest->notes : "";
    out["md5"] = has ? newest->md5 : "";
    // Base64 Ed25519 signature of the package when it was published with --sign-key.
    out["signature"] = has ? newest->signature : "";
    c.ok(out);
}
} // namespace

void registerMiscRoutes(ApiServer& s) {
    s.route("/api/jiaotongtubiaoapi/getIconTypes", getIconTypes);
    s.route("/api/jiaotongtubiaoapi/getAllIcons", getAllIcons);
    s.route("/api/pcsettingapi/checkVersion", checkVersion, true, true);
}

} // namespace drovana::server
