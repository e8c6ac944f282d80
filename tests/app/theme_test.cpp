// The colour roles: both palettes give every role a real colour, the application palettes are made of
// them, and the dark values of the screens that already follow the theme switch stay what they show.
#include "theme.h"

#include <QSet>
#include <QTest>
#include <cmath>

namespace {

// WCAG relative luminance of an opaque colour.
double luminance(const QColor& c) {
    // Undoes the sRGB gamma of one channel, given as 0 to 1. Near black the curve is a straight
    // line, above that a power: the grey 0x80 is 0.502 and comes out as about 0.216, far less than
    // half the light.
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so white gives 1 and black 0. Alpha is not looked at, so a
    // translucent colour has to go through over() first.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// A translucent colour as it shows over `ground`.
QColor over(const QColor& top, const QColor& ground) {
    // Plain source-over blending, channel by channel. An alpha of 1 gives back `top`, an alpha of
    // 0 gives `ground`, and white with alpha 56 over black gives 56/255, about 0.22, in each
    // channel. The alpha of `ground` is ignored and the result is opaque, so layers are blended
    // from the bottom up.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)),
                            float(top.greenF() * a + ground.greenF() * (1 - a)),
                            float(top.blueF() * a + ground.blueF() * (1 - a)));
}

// The order of the two colours does not matter, as the lighter one is put on top of the fraction.
// Adding 0.05 keeps the divisor above zero for black: black on white gives 1.05 / 0.05 = 21, and
// two equal colours give 1.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What is drawn on what: a text (or mark) role, the role of the ground it is drawn on, the ground under
// that when the ground is translucent, and the least contrast it needs.
struct Pairing {
    // Names the pair in the failure text; it plays no part in the calculation.
    const char* what;
    // Pointers to members rather than colours, so that one table serves both palettes: `c.*p.fore`
    // picks the role out of whichever palette is being checked.
    QColor theme::Palette::*fore;
    QColor theme::Palette::*ground;
    // Has no effect when the ground is opaque. Such rows may simply name the ground again, as
    // "page text" does, while "hint in a field" names the surface that would show through the
    // field.
    QColor theme::Palette::*under;
    double least;
};

// The grey #767676 on white, at about 4.54, just reaches this.
constexpr double kBody = 4.5;  // body text
constexpr double kLarge = 3.0; // large text, icons, control outlines and frames

using P = theme::Palette;
// clang-format off
const Pairing kPairings[] = {
    {"page text",                  &P::text,               &P::pageBackground,    &P::pageBackground, kBody},
    {"text on a surface",          &P::text,               &P::surface,           &P::surface,        kBody},
    {"secondary text",             &P::textSecondary,      &P::surface,           &P::surface,        kBody},
    {"secondary text on the page", &P::textSecondary,      &P::pageBackground,    &P::pageBackground, kBody},
    {"muted text",                 &P::textMuted,          &P::surface,           &P::surface,        kBody},
    {"muted text on the page",     &P::textMuted,          &P::pageBackground,    &P::pageBackground, kBody},
    {"hint in a field",            &P::textHint,           &P::fieldBackground,   &P::surface,        kBody},
    {"caption",                    &P::textCaption,        &P::surface,           &P::surface,        kBody},
    {"dialog text",                &P::textBody,           &P::surface,           &P::surface,        kBody},
    {"text in a field",            &P::text,               &P::fieldBackground,   &P::surface,        kBody},
    {"button text",                &P::buttonText,         &P::button,            &P::surface,        kBody},
    {"text on a quiet button",     &P::textSecondary,      &P::quietButton,       &P::surface,        kBody},
    {"text on the accent",         &P::onPrimary,          &P::primary,           &P::surface,        kBody},
    {"accent text on a surface",   &P::primary,            &P::surface,           &P::surface,        kLarge},
    {"danger text",                &P::dangerText,         &P::surface,           &P::surface,        kBody},
    {"text on a side bar",         &P::text,               &P::sidebar,           &P::sidebar,        kBody},
    {"card text",                  &P::cardText,           &P::card,              &P::card,           kBody},
    {"muted card text",            &P::cardTextMuted,      &P::card,              &P::card,           kBody},
    {"menu selection",             &P::text,               &P::menuHighlight,     &P::surface,        kBody},
    {"marked choice",              &P::text,               &P::choiceMarked,      &P::surface,        kBody},
    {"note on a tint",             &P::text,               &P::tint,              &P::surface,        kBody},
    {"tool tip",                   &P::onToolTip,          &P::toolTip,           &P::surface,        kBody},
    {"snack bar",                  &P::onSnackBar,         &P::snackBar,          &P::surface,        kBody},
    {"toast",                      &P::onToast,            &P::toast,             &P::pageBackground, kBody},
    {"update banner",              &P::onBanner,           &P::banner,            &P::pageBackground, kBody},
    {"banner action",              &P::bannerAction,       &P::banner,            &P::pageBackground, kBody},
    {"white on the header",        &P::onColour,           &P::headerBottom,      &P::headerBottom,   kBody},
    {"white on the about band",    &P::onColour,           &P::aboutBand,         &P::aboutBand,      kBody},
    {"question text",              &P::questionText,       &P::card,              &P::card,           kBody},
    {"option text",                &P::optionText,         &P::card,              &P::card,           kBody},
    {"right option",               &P::optionRight,        &P::card,              &P::card,           kLarge},
    {"wrong option",               &P::optionWrong,        &P::card,              &P::card,           kLarge},
    {"chosen option",              &P::optionChosen,       &P::card,              &P::card,           kLarge},
    {"key words on their marker",  &P::questionText,       &P::keywordMarker,     &P::card,           kBody},
    {"answer card cell",           &P::cellUnansweredText, &P::cellUnanswered,    &P::card,           kBody},
    {"answer card frame",          &P::cellCurrentFrame,   &P::card,              &P::card,           kLarge},
    {"right tally",                &P::tallyRight,         &P::surface,           &P::surface,        kLarge},
    {"wrong tally",                &P::tallyWrong,         &P::surface,           &P::surface,        kLarge},
    {"collected star",             &P::collected,          &P::surface,           &P::surface,        kLarge},
    {"empty check circle",         &P::outlineStrong,      &P::surface,           &P::surface,        kLarge},
    {"focus frame",                &P::focusFrame,         &P::pageBackground,    &P::pageBackground, kLarge},
    {"picture placeholder icon",   &P::picturePlaceholderIcon, &P::picturePlaceholder, &P::card,      kLarge},
    {"terminal text",              &P::examText,           &P::examPanelBackground, &P::examPanelBackground, kBody},
    {"terminal choice text",       &P::examChoiceText,     &P::examPanelBackground, &P::examPanelBackground, kBody},
    {"terminal multiple text",     &P::examMultipleText,   &P::examPanelBackground, &P::examPanelBackground, kBody},
    {"terminal candidate data",    &P::examCandidateText,  &P::examPanelBackground, &P::examPanelBackground, kBody},
    {"terminal caption",           &P::examCaption,        &P::examPanelBackground, &P::examPanelBackground, kLarge},
    {"terminal blank cell",        &P::examText,           &P::examBlankFill,     &P::examPanelBackground, kBody},
    {"terminal answered cell",     &P::examText,           &P::examAnsweredFill,  &P::examPanelBackground, kBody},
    {"terminal right cell",        &P::examOnFill,         &P::examRightFill,     &P::examPanelBackground, kLarge},
    {"terminal wrong cell",        &P::examOnFill,         &P::examWrongFill,     &P::examPanelBackground, kLarge},
    {"terminal grid header",       &P::examOnFill,         &P::examGridHeader,    &P::examPanelBackground, kLarge},
    {"terminal current cell",      &P::examCurrentFrame,   &P::examBlankFill,     &P::examPanelBackground, kLarge},
    {"terminal cell lines",        &P::examCellLine,       &P::examBlankFill,     &P::examPanelBackground, kLarge},
    {"terminal hint",              &P::examHintText,       &P::examOperationBar,  &P::examOperationBar, kBody},
    {"terminal button",            &P::examText,           &P::examButton,        &P::examOperationBar, kBody},
    {"terminal dialog",            &P::examDialogText,     &P::examDialogBody,    &P::examDialogBody, kBody},
    {"white on the terminal badge", &P::examOnFill,        &P::examBadgeFill,     &P::examPanelBackground, kLarge},
};
// clang-format on

} // namespace

// Each private slot is one test, and a slot whose name ends in _data supplies the rows for the
// slot it is named after. The tests read the palettes directly through light(), dark() or
// palette(), except currentFollowsTheSwitch(), which changes the theme of the whole process.
class ThemeTest : public QObject {
    Q_OBJECT

private slots:
    // A role left out of one palette would be an invalid QColor there, and a stray alpha of 0 would make
    // it paint nothing; either shows only once that theme is on screen.
    void everyRoleHasAVisibleColourInBothPalettes() {
        // The list of name and member pointer that lets the test walk through the palette without
        // spelling out its members.
        const auto roles = theme::roles();
        // Compares the size of the struct with the number of listed roles. A colour added to
        // Palette but not to roles() makes the struct larger than the list accounts for and fails
        // here. This holds as long as Palette has nothing but QColor members; a member of another
        // type would upset the sum.
        QCOMPARE(qsizetype(roles.size() * sizeof(QColor)), qsizetype(sizeof(theme::Palette)));
        QSet<QByteArray> names;
        for (const theme::Role& role : roles) {
            // A name used twice is usually a copied line whose name was not changed, and it would
            // make the messages below ambiguous.
            QVERIFY2(!names.contains(role.name), role.name);
            names.insert(role.name);
            // Addresses of the two palettes, so they are read in place and not copied.
            for (const theme::Palette* palette : {&theme::light(), &theme::dark()}) {
                const QColor& c = palette->*role.value;
                QVERIFY2(c.isValid(), role.name);
                // QColor counts two colours of different specs as unequal even when they look the
                // same. Keeping every role in RGB lets the comparisons with RGB literals elsewhere
                // in this test work.
                QCOMPARE(c.spec(), QColor::Rgb);
                // Translucent roles are allowed; what fails is an alpha of exactly 0.
                QVERIFY2(c.alpha() > 0, role.name);
            }
        }
    }

    void currentFollowsTheSwitch() {
        theme::setDark(true);
        // Compares addresses, not colours: current() has to return a reference to the very palette
        // that dark() returns, and a copy with equal values would fail.
        QCOMPARE(&theme::current(), &theme::dark());
        QVERIFY(theme::isDark());
        // Also leaves the process in the light theme for the tests that run after this one.
        theme::setDark(false);
        QCOMPARE(&theme::current(), &theme::light());
        QVERIFY(!theme::isDark());
    }

    // The application palette, the home screen and the vehicle chooser show these in the dark theme;
    // their roles must keep them.
    void darkValuesOfScreensThatFollowTheSwitch_data() {
        // One row per role: the value the palette holds now beside the value expected on screen.
        // The expected colours are written out as numbers, so a change in the palette cannot carry
        // them along.
        QTest::addColumn<QColor>("role");
        QTest::addColumn<QColor>("shown");
        const theme::Palette& d = theme::dark();
        QTest::newRow("window") << d.pageBackground << QColor(0x10, 0x14, 0x1A);
        QTest::newRow("window text") << d.text << QColor(0xE1, 0xE6, 0xEC);
        QTest::newRow("base") << d.surface << QColor(0x18, 0x1D, 0x24);
        // The same value as the home card below, but a separate role. Each has its own row, so
        // changing one of them is noticed even if the other stays.
        QTest::newRow("alternate base") << d.fieldBackground << QColor(0x1C, 0x22, 0x2A);
        QTest::newRow("button") << d.button << QColor(0x24, 0x2B, 0x34);
        QTest::newRow("button text") << d.buttonText << QColor(0x90, 0xCA, 0xF9);
        // The accent has the same value as the button text above; here it fills the highlight, and
        // the next row is the dark text that goes on it.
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
        // Stays pure white in the dark theme, as it is drawn on coloured bands and not on the
        // page.
        QTest::newRow("white on the header") << d.onColour << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("focus frame") << d.focusFrame << QColor(0xF4, 0x51, 0x1E);
        QTest::newRow("tile hue") << d.orange500 << QColor(0xFF, 0x98, 0x00);
    }
    void darkValuesOfScreensThatFollowTheSwitch() {
        // The names and types have to match the columns added in the _data function, or the fetch
        // fails at run time.
        QFETCH(QColor, role);
        QFETCH(QColor, shown);
        QCOMPARE(role, shown);
    }

    // Every text and mark against the ground it is drawn on, in both palettes: 4.5:1 for body text, 3:1 for
    // large text, icons and the outlines and frames of controls.
    void everyTextReadableOnItsGround() {
        // Collects every pair that falls short and fails once at the end, so that one run lists
        // all the colours to change in both palettes instead of stopping at the first.
        QStringList faults;
        for (const bool dark : {false, true}) {
            const theme::Palette& c = theme::palette(dark);
            for (const Pairing& p : kPairings) {
                // Blends from the bottom up: first what lies under the ground over the page, then
                // the ground over that. With opaque colours both steps return the upper colour and
                // this is just the ground itself.
                const QColor ground = over(c.*p.ground, over(c.*p.under, c.pageBackground));
                // The text is blended over its finished ground too, so a translucent text colour
                // is measured as it is seen and not as if it were solid.
                const double ratio = contrast(over(c.*p.fore, ground), ground);
                // The tiny allowance keeps a pair that lies exactly on the limit from failing
                // through floating-point rounding. A ratio of 4.49 against 4.5 still fails.
                if (ratio + 1e-9 < p.least)
                    faults << QStringLiteral("%1 (%2): %3:1, needs %4:1")
                                  .arg(QLatin1String(p.what),
                                       dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                  .arg(ratio, 0, 'f', 2)
                                  .arg(p.least);
            }
        }
        // One fault to a line, each with the pair, the theme, the ratio found and the ratio
        // needed.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Guards the link between the roles and what standard Qt widgets draw with: a QPalette filled
    // from other constants would make them differ from the app's own widgets after a change of a
    // role.
    void applicationPalettesAreMadeOfTheRoles() {
        for (const bool dark : {false, true}) {
            const theme::Palette& c = theme::palette(dark);
            const QPalette p = dark ? theme::darkPalette() : theme::lightPalette();
            // Without a colour group, color() reads the palette's current group, so this does not
            // look at the disabled colours.
            QCOMPARE(p.color(QPalette::Window), c.pageBackground);
            QCOMPARE(p.color(QPalette::WindowText), c.text);
            QCOMPARE(p.color(QPalette::Base), c.surface);
            QCOMPARE(p.color(QPalette::Highlight), c.primary);
            QCOMPARE(p.color(QPalette::HighlightedText), c.onPrimary);
            QCOMPARE(p.color(QPalette::PlaceholderText), c.textHint);
        }
    }

    // Two forms of style-sheet colour: an opaque one becomes # and six upper-case digits, a
    // translucent one becomes rgba().
    void styleSheetText() {
        QCOMPARE(theme::css(theme::color::primary), QStringLiteral("#1976D2"));
        // The alpha is written as a whole number from 0 to 255, the scale withAlpha() takes, so 56
        // comes through unchanged and means about 22 %.
        QCOMPARE(theme::css(theme::withAlpha(theme::color::onColour, 56)),
                 QStringLiteral("rgba(255, 255, 255, 56)"));
        // withAlpha() replaces the alpha and leaves the colour alone: black at 115 of 255, about
        // 45 %.
        QCOMPARE(theme::withAlpha(theme::color::barrier, 115), QColor(0, 0, 0, 115));
    }
};

// Supplies main(). The .moc file included after it is needed because a class with Q_OBJECT is
// defined in this .cpp file.
QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
