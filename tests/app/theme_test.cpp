// The colour roles: both palettes give every role a real colour, the application palettes are made of
// them, and the dark values of the screens that already follow the theme switch stay what they show.
#include "theme.h"

#include <QSet>
#include <QTest>

class ThemeTest : public QObject {
    Q_OBJECT

private slots:
    // A role left out of one palette would be an invalid QColor there, and a stray alpha of 0 would make
    // it paint nothing; either shows only once that theme is on screen.
    void everyRoleHasAVisibleColourInBothPalettes() {
        const auto roles = theme::roles();
        QCOMPARE(qsizetype(roles.size() * sizeof(QColor)), qsizetype(sizeof(theme::Palette)));
        QSet<QByteArray> names;
        for (const theme::Role& role : roles) {
            QVERIFY2(!names.contains(role.name), role.name);
            names.insert(role.name);
            for (const theme::Palette* palette : {&theme::light(), &theme::dark()}) {
                const QColor& c = palette->*role.value;
                QVERIFY2(c.isValid(), role.name);
                QCOMPARE(c.spec(), QColor::Rgb);
                QVERIFY2(c.alpha() > 0, role.name);
            }
        }
    }

    void currentFollowsTheSwitch() {
        theme::setDark(true);
        QCOMPARE(&theme::current(), &theme::dark());
        QVERIFY(theme::isDark());
        theme::setDark(false);
        QCOMPARE(&theme::current(), &theme::light());
        QVERIFY(!theme::isDark());
    }

    // The application palette, the home screen and the vehicle chooser show these in the dark theme;
    // their roles must keep them.
    void darkValuesOfScreensThatFollowTheSwitch_data() {
        QTest::addColumn<QColor>("role");
        QTest::addColumn<QColor>("shown");
        const theme::Palette& d = theme::dark();
        QTest::newRow("window") << d.pageBackground << QColor(0x10, 0x14, 0x1A);
        QTest::newRow("window text") << d.text << QColor(0xE1, 0xE6, 0xEC);
        QTest::newRow("base") << d.surface << QColor(0x18, 0x1D, 0x24);
        QTest::newRow("alternate base") << d.fieldBackground << QColor(0x1C, 0x22, 0x2A);
        QTest::newRow("button") << d.button << QColor(0x24, 0x2B, 0x34);
        QTest::newRow("button text") << d.buttonText << QColor(0x90, 0xCA, 0xF9);
        QTest::newRow("highlight") << d.primary << QColor(0x90, 0xCA, 0xF9);
        QTest::newRow("highlighted text") << d.onPrimary << QColor(0x0D, 0x2A, 0x4A);
        QTest::newRow("placeholder") << d.textHint << QColor(0x8A, 0x93, 0x9C);
        QTest::newRow("home card") << d.card << QColor(0x1C, 0x22, 0x2A);
        QTest::newRow("home card border") << d.cardBorder << QColor(0x2C, 0x34, 0x3E);
        QTest::newRow("home text") << d.cardText << QColor(0xE1, 0xE6, 0xEC);
        QTest::newRow("home muted text") << d.cardTextMuted << QColor(0x9A, 0xA4, 0xAE);
        QTest::newRow("home header top") << d.headerTop << QColor(0x0D, 0x3A, 0x6E);
        QTest::newRow("home header bottom") << d.headerBottom << QColor(0x0A, 0x2A, 0x52);
        QTest::newRow("home about band") << d.aboutBand << QColor(0x0B, 0x10, 0x16);
        QTest::newRow("home selected tab") << d.tabSelected << QColor(0xEF, 0x53, 0x50);
        QTest::newRow("home menu selection") << d.menuHighlight << QColor(0x2C, 0x3A, 0x4A);
        QTest::newRow("chooser marked card") << d.choiceMarked << QColor(0x12, 0x33, 0x52);
        QTest::newRow("white on the header") << d.onColour << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("focus frame") << d.focusFrame << QColor(0xFF, 0x57, 0x22);
        QTest::newRow("tile hue") << d.orange500 << QColor(0xFF, 0x98, 0x00);
    }
    void darkValuesOfScreensThatFollowTheSwitch() {
        QFETCH(QColor, role);
        QFETCH(QColor, shown);
        QCOMPARE(role, shown);
    }

    void applicationPalettesAreMadeOfTheRoles() {
        for (const bool dark : {false, true}) {
            const theme::Palette& c = theme::palette(dark);
            const QPalette p = dark ? theme::darkPalette() : theme::lightPalette();
            QCOMPARE(p.color(QPalette::Window), c.pageBackground);
            QCOMPARE(p.color(QPalette::WindowText), c.text);
            QCOMPARE(p.color(QPalette::Base), c.surface);
            QCOMPARE(p.color(QPalette::Highlight), c.primary);
            QCOMPARE(p.color(QPalette::HighlightedText), c.onPrimary);
            QCOMPARE(p.color(QPalette::PlaceholderText), c.textHint);
        }
    }

    void styleSheetText() {
        QCOMPARE(theme::css(theme::color::primary), QStringLiteral("#1E88E5"));
        QCOMPARE(theme::css(theme::withAlpha(theme::color::onColour, 56)),
                 QStringLiteral("rgba(255, 255, 255, 56)"));
        QCOMPARE(theme::withAlpha(theme::color::barrier, 115), QColor(0, 0, 0, 115));
    }
};

QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
