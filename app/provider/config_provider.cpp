/*
 * Keeps the language, theme and vehicle types in memory and reports changes through one signal
 * without arguments, so listeners have to read back whatever they depend on. Language and theme
 * changes are also stored, while the vehicle type is only held here: the learner's last choice is
 * read from learner_choices and not written back. The file readers at the end use no provider
 * state and leave it to their caller to handle exceptions and pass the list on.
 */
#include "provider/config_provider.h"

#include "domain/vehicle_rules.h"
#include "generated/intl/l10n.h"
#include "services/learner_choices.h"
#include "services/question_service.h"
#include "services/study_context.h"
#include "utils/common_util.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "utils/registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <iterator>
#include <stdexcept>

namespace {
// Question requests and study records go by the language of the registered configuration.
const bool answersLanguage = [] {
    // The provider is looked up at each call rather than captured, so the answer follows whichever
    // one is registered at that moment; with none registered it is "CN".
    study_context::setLanguageSource([] {
        const ConfigProvider* config = Registry::find<ConfigProvider>();
        return !config || config->isChinese() ? QStringLiteral("CN") : QStringLiteral("UG");
    });
    return true;
}();
} // namespace

ConfigProvider::ConfigProvider(QObject* parent) : QObject(parent) {}
ConfigProvider::~ConfigProvider() = default;

void ConfigProvider::updateLan(const QString& code) {
    _currentLan = code;
    storeLanguage(code);
    // The message table is switched before the signal goes out, so a listener that rebuilds its
    // texts in response already gets the new language.
    S::load(AppLocale::forLanguageCode(code));
    emit changed();
}

void ConfigProvider::toggleTheme() {
    _isDarkMode = !_isDarkMode;
    Prefs::store().setValue(QStringLiteral("dark_mode"), _isDarkMode);
    Prefs::store().sync();
    emit changed();
}

void ConfigProvider::restoreTheme() {
    _isDarkMode = Prefs::store().value(QStringLiteral("dark_mode"), false).toBool();
    emit changed();
}

void ConfigProvider::updateCurrentLicenseType(const std::optional<VehicleType>& type) {
    _currentLicenseType = type;
    emit changed();
}

void ConfigProvider::adoptVehicleTypes(const QList<VehicleType>& list) {
    // This emits changed() while the previous vehicle type is still current; a second signal
    // follows once the choice is made, so listeners run twice.
    updateLicenseTypeList(list);
    // The signed-in learner's own last choice, never the one of whoever studied here before.
    const std::optional<VehicleType> chosen = learner_choices::vehicleType();
    std::optional<VehicleType> current;
    if (chosen)
        for (const auto& c : list)
            if (c.id == chosen->id) {
                // Only the id has to match. The entry from the new list is taken, not the
                // remembered one, so its other fields are those just received.
                current = c;
                break;
            }
    // With ids 1 and 2 offered, a remembered 2 is kept, a remembered 5 gives 1, and an empty list
    // gives the default type.
    if (!current)
        current = list.isEmpty() ? VehicleType::defaultType() : list.first();
    updateCurrentLicenseType(current);
}

void ConfigProvider::adoptRememberedVehicleType() {
    updateCurrentLicenseType(learner_choices::vehicleType().value_or(VehicleType::defaultType()));
}

void ConfigProvider::updateLicenseTypeList(const QList<VehicleType>& list) {
    _categories = list;
    emit changed();
}

namespace {
QString listText(const QList<VehicleType>& list) {
    QStringList parts;
    for (const auto& item : list)
        parts << QString::fromUtf8(item.toJsonBytes());
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}
} // namespace

QList<VehicleType> readConfigFile(const QString& path) {
    debugPrint(QStringLiteral("读取文件路径：") + path);
    QList<VehicleType> list;
    QFile file(path);
    if (!file.exists())
        return list;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("invalid JSON in " + path.toStdString() + ": " +
                                 error.errorString().toStdString());
    if (doc.isArray()) {
        const QJsonArray array = doc.array();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array[i].isObject())
                throw std::runtime_error("element " + std::to_string(i) + " is not an object");
            list << VehicleType::fromJson(array[i].toObject());
        }
    }
    debugPrint(QStringLiteral("文件读取结果： ") + listText(list));
    return list;
}

QList<VehicleType> readConfigListByType(const QString& path) {
    QList<VehicleType> out;
    // Entries typed "jiashizheng" (the vehicle code then follows from the id), or typed with the real
    // vehicle code the requests need.
    for (const auto& item : readConfigFile(path)) {
        // Case and outer spaces are ignored for the comparison only: " XiaoChe " passes as
        // "xiaoche", but the entry is returned with its type as written.
        const QString type = item.type.value_or(QString()).trimmed().toLower();
        if (type == QLatin1String("jiashizheng") || vehicle_rules::isVehicleCode(type))
            out << item;
    }
    return out;
}
