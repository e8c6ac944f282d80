#include "shared_answer.h"

#include "api_server.h"

namespace drovana::server {

std::shared_ptr<const std::string> SharedAnswer::envelope(std::int64_t now) const {
    {
        std::lock_guard lock(_mutex);
        if (_builtAt == now)
            return _envelope;
    }
    // Built outside the lock: several threads may build the same second once, none waits.
    auto built = std::make_shared<const std::string>(server::envelope(1, "ok", _data, now));
    std::lock_guard lock(_mutex);
    if (now > _builtAt) {
        _builtAt = now;
        _envelope = built;
    }
    return built;
}

} // namespace drovana::server
