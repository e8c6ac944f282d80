// The family names the screens use resolve to the installed fonts, and the application font puts the
// interface language's family first.
#include "utils/fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>

// Checks font selection in two layers: the names Qt is told to use, which can be tested on any
// machine, and the fonts it really picks, which needs the packages installed. The substitutions
// are installed once for the whole run, and the tests after that read Qt's global font tables.
// Where a font is missing the test skips, but in the name tests only after the names themselves
// have been compared.
class FontsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installFontSubstitutions(); }

    void screenFamiliesResolveToInstalledFonts_data() {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("installed");
        QTest::newRow("Uyghur theme font") << "UkijTuzTom"
                                           << "UKIJ Tuz Tom";
        QTest::newRow("Noto Sans SC") << "Noto Sans SC"
                                      << "Noto Sans CJK SC";
        QTest::newRow("Source Han Sans CN") << "Source Han Sans CN"
                                            << "Noto Sans CJK SC";
    }
    void screenFamiliesResolveToInstalledFonts() {
        QFETCH(QString, asked);
        QFETCH(QString, installed);
        // Comes before the skip below, so the mapping is tested even where the font is absent.
        QVERIFY(
            QFont::substitutes(asked).contains(installed, Qt::CaseInsensitive)); // Qt keeps them lower case
        if (!QFontDatabase::families().contains(installed))
            QSKIP("font package not installed on this machine");
        // QFontInfo reports the family that was really matched, whereas QFont::family() would just
        // echo the name asked for.
        QCOMPARE(QFontInfo(QFont(asked)).family(), installed);
    }

    void uyghurFontFallsBackToChineseFont() {
        // The exact list is compared because order matters: Qt tries substitutes from first to
        // last, so the Uyghur font must precede the Chinese one.
        QCOMPARE(QFont::substitutes(QStringLiteral("UkijTuzTom")),
                 (QStringList{"ukij tuz tom", "noto sans cjk sc"}));
    }

    void interfaceFontFollowsTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("latin");
        QTest::addColumn<QString>("fallback");
        QTest::newRow("Chinese") << "CN"
                                 << "Noto Sans CJK SC"
                                 << "UKIJ Tuz Tom";
        QTest::newRow("Uyghur") << "UG"
                                << "UKIJ Tuz Tom"
                                << "Noto Sans CJK SC";
    }
    void interfaceFontFollowsTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, latin);
        QFETCH(QString, fallback);
        const QFont font = interfaceFont(language);
        // Both languages get the same two families in opposite order, so the second one covers the
        // script that the first lacks.
        QCOMPARE(font.families(), (QStringList{latin, fallback}));
        const QStringList installed = QFontDatabase::families();
        if (!installed.contains(latin) || !installed.contains(fallback))
            QSKIP("font packages not installed on this machine");
        // Changes the font of the whole application; the checks below read it back through
        // QApplication::font().
        QApplication::setFont(font);
        QCOMPARE(QFontInfo(QApplication::font()).family(), latin);
        // Letters and digits ("C1/C2/C3", user names) are drawn in the language's own family.
        QCOMPARE(QRawFont::fromFont(QApplication::font(), QFontDatabase::Latin).familyName(), latin);
        // Chinese on the Uyghur interface and Uyghur on the Chinese one still find a font.
        QCOMPARE(QRawFont::fromFont(QApplication::font(), QFontDatabase::SimplifiedChinese).familyName(),
                 QStringLiteral("Noto Sans CJK SC"));
        // Uyghur is written in Arabic script, hence this writing system.
        QCOMPARE(QRawFont::fromFont(QApplication::font(), QFontDatabase::Arabic).familyName(),
                 QStringLiteral("UKIJ Tuz Tom"));
    }

    void loadsFontFilesFromAFolder() {
        QTemporaryDir dir;
        const QString source = QStringLiteral("/usr/share/fonts/truetype/fonts-ukij-uyghur/UKIJTuT.ttf");
        if (!QFile::exists(source))
            QSKIP("font package not installed on this machine");
        QVERIFY(QFile::copy(source, dir.filePath(QStringLiteral("UKIJTuT.ttf"))));
        // Has a font's extension but no font data, so loading it must fail without stopping the
        // rest of the folder.
        QFile junk(dir.filePath(QStringLiteral("broken.ttf")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a font");
        junk.close();
        QFile notes(dir.filePath(QStringLiteral("readme.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        // Of the three files only the copied font counts: broken.ttf cannot be loaded and
        // readme.txt is no font.
        QCOMPARE(loadFontsFrom(dir.path()), 1);
    }
};

// Needs the full QApplication, since the font database and QApplication::setFont do not work with
// a core application alone.
QTEST_MAIN(FontsTest)
#include "fonts_test.moc"
