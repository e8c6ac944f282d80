// Answers built once and served to many requests (cached question lists). Their JSON is kept
// without the base address of media files: the positions where it goes are remembered, and it is
// put in when an answer is written. So what is cached does not depend on the request's Host header.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace drovana::server {

// JSON text with the media base address left out at `cuts` (offsets into `text`, ascending).
struct MediaText {
    std::string text;
    std::vector<std::uint32_t> cuts;

    void append(const MediaText& other);
    void append(const std::string& plain) { text += plain; }
    // The text with `baseJson` (already escaped for a JSON string) put in at every cut.
    std::string withBase(const std::string& baseJson) const;
};

class SharedAnswer {
public:
    explicit SharedAnswer(MediaText data) : _data(std::move(data)) {}

    const MediaText& data() const { return _data; }
    // {"code":1,"msg":"ok","time":"<now>","data":...} with the base put in; the last one built is
    // kept, so requests within the same second and for the same base share one text.
    std::shared_ptr<const std::string> envelope(std::int64_t now, const std::string& baseJson) const;

private:
    MediaText _data;
    mutable std::mutex _mutex;
    mutable std::int64_t _builtAt = -1;
    mutable std::string _builtBase;
    mutable std::shared_ptr<const std::string> _envelope;
};

} // namespace drovana::server
