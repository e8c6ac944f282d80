/*
 * Chooses a vehicle picture by searching the type's name for known words, and paints it. forHome
 * and forChooser only return a resource path; a VehicleIconView is given a path through setPicture
 * and looks it up in svg_cache both then and at each paint. When the cache yields no renderer for
 * the path, paintCarSymbol draws a car from plain shapes instead.
 */
#include "home/vehicle_icons.h"

#include "widgets/svg_cache.h"

#include <QPainterPath>

namespace vehicle_icons {
namespace {
bool containsAny(const QString& text, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        if (text.contains(QString::fromUtf8(part)))
            return true;
    return false;
}
// A missing vehicle or name gives an empty text, which contains none of the searched words, so
// both pickers end at the car.
QString lowerName(const std::optional<VehicleType>& vehicle) {
    return vehicle ? vehicle->name.value_or(QString()).toLower() : QString();
}
} // namespace

QString forHome(const std::optional<VehicleType>& vehicle) {
    const QString name = lowerName(vehicle);
    if (containsAny(name, {"摩托", "motorcycle"}))
        return motorcycle;
    // The order decides when several words occur: a name with both 小车 and 货车 gives the car here
    // but the truck in forChooser.
    if (containsAny(name, {"小车", "car"}))
        return car;
    if (containsAny(name, {"客车", "bus"}))
        return bus;
    if (containsAny(name, {"货车", "truck", "大车"}))
        return truck;
    return car;
}

QString forChooser(const std::optional<VehicleType>& vehicle) {
    const QString name = lowerName(vehicle);
    if (containsAny(name, {"摩托", "motorcycle", "motor"}))
        return motorcycle;
    if (containsAny(name, {"客车", "bus"}))
        return bus;
    if (containsAny(name, {"货车", "truck", "大车"}))
        return truck;
    return car;
}
} // namespace vehicle_icons

VehicleIconView::VehicleIconView(QColor fallbackColor, QWidget* parent)
    : QWidget(parent), _fallbackColor(fallbackColor) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The path is kept even when no renderer is found, since paintEvent asks the cache again by path.
bool VehicleIconView::setPicture(const QString& path) {
    _path = path;
    _fallback = !svg_cache::renderer(path);
    update();
    return !_fallback;
}

void VehicleIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    if (QSvgRenderer* svg = svg_cache::renderer(_path)) {
        svg->render(&p, box);
        return;
    }
    paintCarSymbol(p, box, _fallbackColor);
}

void paintCarSymbol(QPainter& painter, const QRectF& box, const QColor& color) {
    // The body with its roof, two windows cut out, and two wheels; drawn on a 48-unit grid.
    const double s = qMin(box.width(), box.height()) / 48.0;
    // Centres the 48-unit grid: in a box of 96 by 48, s is 1 and the grid starts 24 right of the
    // box's left edge, at its top.
    const QPointF o(box.center().x() - 24 * s, box.center().y() - 24 * s);
    auto pt = [&](double x, double y) { return o + QPointF(x * s, y * s); };
    QPainterPath body;
    body.moveTo(pt(6, 34));
    body.lineTo(pt(6, 24));
    body.lineTo(pt(11, 14));
    body.quadTo(pt(12.5, 11), pt(16, 11));
    body.lineTo(pt(32, 11));
    body.quadTo(pt(35.5, 11), pt(37, 14));
    body.lineTo(pt(42, 24));
    body.lineTo(pt(42, 34));
    body.closeSubpath();
    QPainterPath windows;
    windows.addRect(QRectF(pt(13, 15), pt(23, 23)));
    windows.addRect(QRectF(pt(25, 15), pt(35, 23)));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(body.subtracted(windows));
    painter.drawEllipse(pt(14, 35), 4.5 * s, 4.5 * s);
    painter.drawEllipse(pt(34, 35), 4.5 * s, 4.5 * s);
    painter.restore();
}
