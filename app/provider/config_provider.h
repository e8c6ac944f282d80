#pragma once
// Application-wide configuration: interface language, theme, the vehicle types offered by the
// server and the one being studied for.
#include "models/config_item_model.h"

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
    const QList<ConfigItemModel>& categories() const { return _categories; }
    const std::optional<ConfigItemModel>& currentLicenseType() const { return _currentLicenseType; }
    bool isDarkMode() const { return _isDarkMode; }

    bool isCurrentLanZH() const { return _currentLan == QLatin1String("CN"); }
    // The server's "lang" value for question requests.
    QString langParam() const { return isCurrentLanZH() ? QStringLiteral("zh") : QStringLiteral("ug"); }

    // Switches the interface language ("CN" or "UG") at once: stores it, makes its message table the
    // current one, and tells the app root (which sets the matching font) and the screens.
    void updateLan(const QString& code);
    // Switches between the light and the dark theme at once (the app root applies the palette) and
    // stores the choice for the next start.
    void toggleTheme();
    void restoreTheme();
    void updateCurrentLicenseType(const std::optional<ConfigItemModel>& type);
    void updateLicenseTypeList(const QList<ConfigItemModel>& list);
    // Takes the server's vehicle types and keeps studying the same type when it is still offered,
    // else the first one, else the default type.
    void adoptVehicleTypes(const QList<ConfigItemModel>& list);

signals:
    void changed();

private:
    QString _currentLan = QStringLiteral("CN");
    QString _configRoot;
    QList<ConfigItemModel> _categories;
    std::optional<ConfigItemModel> _currentLicenseType;
    bool _isDarkMode = false;
};

// Reads a JSON array of vehicle types. A missing file or a non-array gives an empty list; invalid
// JSON or an element that is not a valid object throws std::runtime_error.
QList<ConfigItemModel> readConfigFile(const QString& path);
// The vehicle-type entries of readConfigFile, in file order: those typed "jiashizheng" or with one of the
// vehicle codes (xiaoche, huoche, keche, motuoche).
QList<ConfigItemModel> readConfigListByType(const QString& path);
