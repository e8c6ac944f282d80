// A deterministic answer served to many requests (cached question lists). Besides its "data"
// text it keeps the whole envelope, rebuilt when the second in "time" changes, so a request is
// written from one finished text: no per-request copy and one send instead of several.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace drovana::server {

class SharedAnswer {
public:
    explicit SharedAnswer(std::string dataJson) : _data(std::move(dataJson)) {}

    const std::string& data() const { return _data; }
    // {"code":1,"msg":"ok","time":"<now>","data":...}
    std::shared_ptr<const std::string> envelope(std::int64_t now) const;

private:
    std::string _data;
    mutable std::mutex _mutex;
    mutable std::int64_t _builtAt = -1;
    mutable std::shared_ptr<const std::string> _envelope;
};

} // namespace drovana::server
