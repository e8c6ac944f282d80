/*
 * Loads each translation file at most once and decides which translators the application has
 * installed. translatorOf owns them, overlay() remembers the name laid over the Chinese base, and
 * use() switches that name. A name chosen before the application object exists is installed by
 * installBase at startup.
 */
#include "generated/intl/catalogue.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QTranslator>
#include <memory>

namespace {

QString fileOf(const QString& localeName) {
    if (localeName == QLatin1String("zh_CN"))
        return QStringLiteral(":/i18n/drovana_zh_CN.qm");
    if (localeName == QLatin1String("zh_UG"))
        return QStringLiteral(":/i18n/drovana_ug.qm");
    return {};
}

// One loaded translator per catalogue, kept for the life of the process.
QTranslator* translatorOf(const QString& localeName) {
    static QHash<QString, std::shared_ptr<QTranslator>> loaded;
    const QString file = fileOf(localeName);
    if (file.isEmpty())
        return nullptr;
    auto& slot = loaded[localeName];
    // A translator whose load failed stays in its slot too, so the file is not tried again.
    if (!slot) {
        slot = std::make_shared<QTranslator>();
        if (!slot->load(file))
            qWarning("translation catalogue %s could not be read", qPrintable(file));
    }
    return slot.get();
}

QString& overlay() {
    static QString name;
    return name;
}

void installBase() {
    // Qt searches the translator installed last first, so the base must go in before the overlay.
    if (QTranslator* base = translatorOf(QStringLiteral("zh_CN")))
        QCoreApplication::installTranslator(base);
    if (!overlay().isEmpty())
        if (QTranslator* over = translatorOf(overlay()))
            QCoreApplication::installTranslator(over);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installBase)

namespace catalogue {

bool exists(const QString& localeName) {
    return !fileOf(localeName).isEmpty();
}

QString text(const QString& localeName, const char* id) {
    QTranslator* translator = translatorOf(localeName);
    return translator ? translator->translate(nullptr, id) : QString();
}

void use(const QString& localeName) {
    // "zh_CN" becomes empty as well, since the base already provides it.
    const QString wanted = localeName == QLatin1String("zh_UG") ? localeName : QString();
    const bool rightToLeft = !wanted.isEmpty();
    // Choosing the same name again skips the reinstall and its LanguageChange events.
    if (wanted != overlay()) {
        if (QCoreApplication::instance()) {
            if (!overlay().isEmpty())
                QCoreApplication::removeTranslator(translatorOf(overlay()));
            if (!wanted.isEmpty())
                QCoreApplication::installTranslator(translatorOf(wanted));
        }
        overlay() = wanted;
    }
    // Without a GUI application there is no layout direction to set.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

QString inForce() {
    return overlay();
}

} // namespace catalogue
