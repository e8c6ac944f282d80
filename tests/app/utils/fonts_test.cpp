// The family names the screens use resolve to the installed fonts.
#include "utils/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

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
        QVERIFY(
            QFont::substitutes(asked).contains(installed, Qt::CaseInsensitive)); // Qt keeps them lower case
        if (!QFontDatabase::families().contains(installed))
            QSKIP("font package not installed on this machine");
        QCOMPARE(QFontInfo(QFont(asked)).family(), installed);
    }

    void uyghurFontFallsBackToChineseFont() {
        QCOMPARE(QFont::substitutes(QStringLiteral("UkijTuzTom")),
                 (QStringList{"ukij tuz tom", "noto sans cjk sc"}));
    }

    void loadsFontFilesFromAFolder() {
        QTemporaryDir dir;
        const QString source = QStringLiteral("/usr/share/fonts/truetype/fonts-ukij-uyghur/UKIJTuT.ttf");
        if (!QFile::exists(source))
            QSKIP("font package not installed on this machine");
        QVERIFY(QFile::copy(source, dir.filePath(QStringLiteral("UKIJTuT.ttf"))));
        QFile junk(dir.filePath(QStringLiteral("broken.ttf")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a font");
        junk.close();
        QFile notes(dir.filePath(QStringLiteral("readme.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        QCOMPARE(loadFontsFrom(dir.path()), 1);
    }
};

QTEST_MAIN(FontsTest)
#include "fonts_test.moc"
