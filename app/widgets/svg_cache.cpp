/*
 * Keeps one renderer per path in a table whose entries are never removed, so callers may hold the
 * returned pointer but must not delete it.
 */
#include "widgets/svg_cache.h"

#include <QHash>
#include <memory>

namespace svg_cache {

QSvgRenderer* renderer(const QString& path) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    if (path.isEmpty())
        return nullptr;
    auto it = cache.find(path);
    if (it == cache.end()) {
        auto svg = std::make_shared<QSvgRenderer>(path);
        it = cache.insert(path, svg->isValid() ? svg : nullptr);
    }
    return it->get();
}

} // namespace svg_cache
