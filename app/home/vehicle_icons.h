#pragma once
// The pictures of the vehicle types and the view that draws one. The home screen and the vehicle chooser
// pick the picture from the vehicle type's name by slightly different rules (the chooser tests bus and
// truck before car).
#include "models/vehicle_type.h"

#include <QColor>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <optional>

namespace vehicle_icons {
inline const QString car = QStringLiteral(":/home/vehicle_car.svg");
inline const QString truck = QStringLiteral(":/home/vehicle_truck.svg");
inline const QString bus = QStringLiteral(":/home/vehicle_bus.svg");
inline const QString motorcycle = QStringLiteral(":/home/vehicle_motorcycle.svg");

// Home screen, by the lower-cased name, first match: 摩托/motorcycle, 小车/car, 客车/bus,
// 货车/truck/大车, else the car.
QString forHome(const std::optional<VehicleType>& vehicle);
// Vehicle chooser: 摩托/motorcycle/motor, 客车/bus, 货车/truck/大车, else the car.
QString forChooser(const std::optional<VehicleType>& vehicle);
} // namespace vehicle_icons

// Draws a vehicle picture filling its square; when the picture cannot be drawn, a car symbol in
// `fallbackColor`.
class VehicleIconView : public QWidget {
    Q_OBJECT
public:
    VehicleIconView(QColor fallbackColor, QWidget* parent = nullptr);
    // Shows the picture at `path` (a resource). Returns false (and shows the car symbol) when it cannot
    // be read.
    bool setPicture(const QString& path);
    QString picture() const { return _path; }
    // The picture could not be drawn and the fall-back symbol is shown.
    bool showsFallback() const { return _fallback; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _path;
    QColor _fallbackColor;
    bool _fallback = false;
};

// A car drawn from paths in `color`, filling `box`: the stand-in for a picture that cannot be drawn.
void paintCarSymbol(QPainter& painter, const QRectF& box, const QColor& color);
