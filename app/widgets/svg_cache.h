#pragma once
// The SVG pictures of the application (resources), each read once and kept for the run.
#include <QString>
#include <QSvgRenderer>

namespace svg_cache {
// The renderer of the picture at `path`; null when it cannot be read (also remembered).
QSvgRenderer* renderer(const QString& path);
} // namespace svg_cache
