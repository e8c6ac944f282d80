// Message lookups through S for each locale, built-in defaults, and the delegate's locale rules.
#include "generated/intl/l10n.h"
#include "generated/intl/messages_all.h"

#include <QTest>

using Accessor = QString (S::*)() const;
// Lets a pointer to a member function of S travel through a test data column and come back out
// with QFETCH.
Q_DECLARE_METATYPE(Accessor)

class L10nTest : public QObject {
    Q_OBJECT
private slots:
    // Runs first: nothing has been loaded in this process yet.
    void builtInDefaultsBeforeAnyLoad() {
        // maybeCurrent() tells whether anything was loaded, while current() can be used even
        // before that. The digit in 科目1 marks the built-in default, since the zh_CN table says
        // 科目一.
        QVERIFY(S::maybeCurrent() == nullptr);
        QCOMPARE(S::current().subject1(), QStringLiteral("科目1"));
        QCOMPARE(S::current().subject4(), QStringLiteral("科目4"));
        QCOMPARE(S::current().appName(), QStringLiteral("汀禾学车"));
        QCOMPARE(S::current().text(QStringLiteral("exam_analysis")), QStringLiteral("解析"));
    }

    // A row names one message twice, by accessor and by key, so that both ways of reading it are
    // held to the same expected text.
    void lookups_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<Accessor>("accessor");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CN subject") << "zh_CN" << &S::subject1 << "subject1" << QStringLiteral("科目一");
        QTest::newRow("CN app name") << "zh_CN" << &S::appName << "appName" << QStringLiteral("汀禾学车");
        QTest::newRow("UG next") << "zh_UG" << &S::exam_btn_next << "exam_btn_next"
                                 << QStringLiteral("كىيىنكى سۇئال");
        QTest::newRow("UG subject") << "zh_UG" << &S::subject2 << "subject2" << QStringLiteral("2 - تۈر");
        QTest::newRow("UG minute leading space")
            << "zh_UG" << &S::exam_result_minute << "exam_result_minute" << QStringLiteral(" مىنۇت");
        QTest::newRow("UG score leading space")
            << "zh_UG" << &S::exam_result_score << "exam_result_score" << QStringLiteral(" نومۇر");
        QTest::newRow("en app name") << "en" << &S::appName << "appName"
                                     << QStringLiteral("ZAVEN驾考系统。。。");
        QTest::newRow("en random") << "en" << &S::random_practice << "random_practice"
                                   << QStringLiteral("Random Practice");
        // Loading en does not make all texts English: this one still reads Chinese.
        QTest::newRow("en falls back to Chinese texts")
            << "en" << &S::exam_btn_next << "exam_btn_next" << QStringLiteral("下一题");
        // A region without its own table is served by the table of its bare language, here en_US
        // by en.
        QTest::newRow("en_US finds the en table")
            << "en_US" << &S::subject3 << "subject3" << QStringLiteral("科目3");
        // Chinese of another region does not borrow the zh_CN table. That would give 科目一, but the
        // default 科目1 is expected.
        QTest::newRow("zh_TW has no table: defaults")
            << "zh_TW" << &S::subject1 << "subject1" << QStringLiteral("科目1");
        QTest::newRow("fr has no table: defaults")
            << "fr" << &S::exam_btn_next << "exam_btn_next" << QStringLiteral("下一题");
    }
    void lookups() {
        QFETCH(QString, locale);
        QFETCH(Accessor, accessor);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // load() returns an S and also sets the current one. The accessor is tried on the returned
        // object and the key on the current one, so both must show the new locale.
        const S s = S::load(AppLocale::fromName(locale));
        QCOMPARE((s.*accessor)(), expected);
        QCOMPARE(S::current().text(key), expected);
        // Holds for zh_TW and fr as well: a load without a table still counts as a load.
        QVERIFY(S::maybeCurrent() != nullptr);
    }

    // The spaces are part of the texts: screens put them right after a number without adding any.
    void uyghurTextsKeepTheirSpacesByteForByte() {
        S::load(AppLocale::zhUG());
        const S& s = S::current();
        // Hex makes the spaces visible. Here the leading 20 is the space before the word, in the
        // next text the closing 20 is a space after it, and in the last one the 20 sits between
        // two words.
        QCOMPARE(s.exam_result_minute().toUtf8().toHex(), QByteArray("20d985d989d986db87d8aa"));
        QCOMPARE(s.text(QStringLiteral("exam_your_answer")).toUtf8().toHex(),
                 QByteArray("d8acd8a7db8bd8a7d8a8d989daadd989d8b220"));
        QCOMPARE(s.text(QStringLiteral("question")), QStringLiteral(" سۇئال"));
        QCOMPARE(s.exam_btn_next().toUtf8().toHex(),
                 QByteArray("d983d989d98ad989d986d983d98920d8b3db87d8a6d8a7d984"));
    }

    void everyTableHasEveryKey() {
        const QStringList keys = messageKeys();
        QVERIFY(keys.size() >= 90); // the keys the application started with, and those added since
        // A set drops repeats, so an equal size proves the keys are unique. The size comparison
        // with the tables below relies on that.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()); // no key twice
        for (const QString& name : messageTableNames()) {
            const MessageTable* table = findExact(name);
            QVERIFY(table);
            // The same size as the key list, together with a text for each key, leaves no room for
            // extra keys in a table.
            QCOMPARE(table->size(), keys.size());
            for (const QString& key : keys)
                QVERIFY2(!table->value(key).isEmpty(), qPrintable(name + QLatin1Char(' ') + key));
        }
        // findExact does not settle for a table that only shares the language: "zh" finds neither
        // zh_CN nor zh_UG.
        QVERIFY(findExact(QStringLiteral("zh")) == nullptr);
    }

    void unknownKeyReadsAsItself() {
        S::load(AppLocale::zhCN());
        // An unknown key does not give an empty text, so a mistyped key shows up on the screen.
        QCOMPARE(S::current().text(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
    }

    // Among these codes only CN leads to Chinese. An empty code and even "en" end up at zh_UG.
    void languageCodeChoosesLocale_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("locale");
        QTest::newRow("CN") << "CN"
                            << "zh_CN";
        QTest::newRow("UG") << "UG"
                            << "zh_UG";
        QTest::newRow("en stored by hand") << "en"
                                           << "zh_UG";
        QTest::newRow("empty") << ""
                               << "zh_UG";
    }
    void languageCodeChoosesLocale() {
        QFETCH(QString, code);
        QFETCH(QString, locale);
        QCOMPARE(AppLocale::forLanguageCode(code).name(), locale);
    }

    void localeNames() {
        // The hyphen becomes an underscore and the region is put in capitals, so different
        // spellings give one name.
        QCOMPARE(AppLocale::fromName(QStringLiteral("zh-cn")).name(), QStringLiteral("zh_CN"));
        QCOMPARE(AppLocale::fromQLocale(QLocale(QLocale::Chinese, QLocale::China)).name(),
                 QStringLiteral("zh_CN"));
        QCOMPARE(AppLocale::fromQLocale(QLocale(QLocale::French, QLocale::France)).name(),
                 QStringLiteral("fr_FR"));
        QCOMPARE(AppLocale::en().name(), QStringLiteral("en"));
    }

    void delegate() {
        const AppLocalizationDelegate delegate;
        QStringList names;
        for (const AppLocale& locale : delegate.supportedLocales())
            names << locale.name();
        QCOMPARE(names, (QStringList{"en", "zh_CN", "zh_UG"}));
        // Support is decided by language and not by region: Taiwan and the United Kingdom pass
        // although neither is in the list above. Uyghur counts only as zh_UG, so a QLocale of the
        // Uyghur language is refused below.
        QVERIFY(delegate.isSupported(QLocale(QLocale::Chinese, QLocale::Taiwan)));
        QVERIFY(delegate.isSupported(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        QVERIFY(delegate.isSupported(AppLocale::zhUG()));
        QVERIFY(!delegate.isSupported(QLocale(QLocale::French, QLocale::France)));
        QVERIFY(!delegate.isSupported(QLocale(QLocale::Uyghur, QLocale::China)));
        QVERIFY(!delegate.shouldReload());

        // Loading through the delegate changes the same current S that S::load sets.
        delegate.load(AppLocale::zhUG());
        QCOMPARE(S::currentLocaleName(), QStringLiteral("zh_UG"));
        QCOMPARE(S::current().subject1(), QStringLiteral("1 - تۈر"));
        // An unsupported locale can still be loaded. It must clear the Uyghur table from the step
        // before, so that the defaults show and no old texts linger.
        delegate.load(QLocale(QLocale::French, QLocale::France));
        QVERIFY(!S::hasTable());
        QCOMPARE(S::current().subject1(), QStringLiteral("科目1"));
    }
};

// Only texts are looked up here and no widget is made, so a core application is enough.
QTEST_GUILESS_MAIN(L10nTest)
#include "l10n_test.moc"
