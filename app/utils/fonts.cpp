/*
 * Sets up Qt's font lookup: substitutions for requested family names, an ordered family list for
 * the interface font, and registration of font files from a folder. The two installed family names
 * below are shared by the substitutions and the interface font, so a change there affects both.
 */
#include "utils/fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace {
const QString kUyghur = QStringLiteral("UKIJ Tuz Tom");
const QString kChinese = QStringLiteral("Noto Sans CJK SC");
} // namespace

void installFontSubstitutions() {
    QFont::insertSubstitutions(QStringLiteral("UkijTuzTom"), {kUyghur, kChinese});
    QFont::insertSubstitution(QStringLiteral("Noto Sans SC"), kChinese);
    QFont::insertSubstitution(QStringLiteral("Source Han Sans CN"), kChinese);
}

QFont interfaceFont(const QString& languageCode) {
    const bool chinese = languageCode == QLatin1String("CN");
    // Order matters: Qt takes a glyph from the first family that has it.
    const QStringList families = chinese ? QStringList{kChinese, kUyghur} : QStringList{kUyghur, kChinese};
    // Built like QFont(family): the size is the same default the interface has always had.
    QFont font(families.first());
    font.setFamilies(families);
    return font;
}

int loadFontsFrom(const QString& folder) {
    int added = 0;
    const QStringList files = QDir(folder).entryList(
        {QStringLiteral("*.ttf"), QStringLiteral("*.ttc"), QStringLiteral("*.otf")}, QDir::Files);
    // addApplicationFont returns -1 for a file it cannot load; such a file is left out of the
    // count and the loop goes on.
    for (const QString& file : files)
        if (QFontDatabase::addApplicationFont(QDir(folder).filePath(file)) >= 0)
            ++added;
    return added;
}
