#pragma once
// Application-wide configuration: interface language, theme, the vehicle types offered by the
// server and the one being studied for.
#include "models/vehicle_type.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class ConfigProvider : public QObject {
    Q_OBJECT
public:
    explicit ConfigProvider(QObject* parent = nullptr);
    ~ConfigProvider() override;

    QString currentLan() const { return _currentLan; }
    // Folder prefix of the local category file (<root>/category/category.json); empty in the product.
    QString configRoot() const { return _configRoot; }
    void setConfigRootForTest(const QString& root) { _configRoot = root; }
    const QList<VehicleType>& categories() const { return _categories; }
    const std::optional<VehicleType>& currentLicenseType() const { return _currentLicenseType; }
    bool isDarkMode() const { return _isDarkMode; }

    bool isChinese() const { return _currentLan == QLatin1String("CN"); }
    // The server's "lang" value for question requests.
    QString langParam() const { return isChinese() ? QStringLiteral("zh") : QStringLiteral("ug"); }

    // Switches the interface language ("CN" or "UG") at once: stores it, makes its message table the
    // current one, and tells the app root (which sets the matching font) and the screens.
    void updateLan(const QString& code);
    // Switches between the light and the dark theme at once (the app root applies the palette) and
    // stores the choice for the next start.
    void toggleTheme();
    void restoreTheme();
    void updateCurrentLicenseType(const std::optional<VehicleType>& type);
    void updateLicenseTypeList(const QList<VehicleType>& list);
    // Takes the server's vehicle types and studies the one the signed-in learner chose last when it is
    // still offered, else the first one, else the default type.
    void adoptVehicleTypes(const QList<VehicleType>& list);
    // Without the server's list (it could not be read): the signed-in learner's last choice as it was
    // stored, else the default type.
    void adoptRememberedVehicleType();

signals:
    void changed();

private:
    QString _currentLan = QStringLiteral("CN");
    QString _configRoot;
    QList<VehicleType> _categories;
    std::optional<VehicleType> _currentLicenseType;
    bool _isDarkMode = false;
};

// Reads a JSON array of vehicle types. A missing file or a non-array gives an empty list; invalid
// JSON or an element that is not a valid object throws std::runtime_error.
QList<VehicleType> readConfigFile(const QString& path);
// The vehicle-type entries of readConfigFile, in file order: those typed "jiashizheng" or with one of the
// vehicle codes (xiaoche, huoche, keche, motuoche).
QList<VehicleType> readConfigListByType(const QString& path);
