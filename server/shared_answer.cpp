/*
 * Joins JSON fragments while keeping track of where the media base belongs, then fills the base in
 * and wraps the result as a response. The mutex guards only the last built envelope; the data
 * under it is read without locking.
 */
#include "shared_answer.h"

#include "api_server.h"

namespace drovana::server {

void MediaText::append(const MediaText& other) {
    // Taken before the text grows: after 10 bytes, a cut at 3 in other becomes 13.
    auto shift = static_cast<std::uint32_t>(text.size());
    for (auto cut : other.cuts)
        cuts.push_back(cut + shift);
    text += other.text;
}

std::string MediaText::withBase(const std::string& baseJson) const {
    if (cuts.empty())
        return text;
    std::string out;
    out.reserve(text.size() + cuts.size() * baseJson.size());
    size_t from = 0;
    for (auto cut : cuts) {
        out.append(text, from, cut - from);
        out += baseJson;
        from = cut;
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::shared_ptr<const std::string> SharedAnswer::envelope(std::int64_t now,
                                                          const std::string& baseJson) const {
    {
        std::lock_guard lock(_mutex);
        if (_builtAt == now && _builtBase == baseJson)
            return _envelope;
    }
    // Built outside the lock: several threads may build the same second once, none waits.
    auto built =
        std::make_shared<const std::string>(server::envelope(1, "ok", _data.withBase(baseJson), now));
    std::lock_guard lock(_mutex);
    // A thread that finishes late with an older second still returns its own text but does not
    // replace a newer one.
    if (now >= _builtAt) {
        _builtAt = now;
        _builtBase = baseJson;
        _envelope = built;
    }
    return built;
}

} // namespace drovana::server
