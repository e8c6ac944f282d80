// The translation catalogues: both hold every id the sources use, every text is translated (Uyghur in
// Arabic script, never Chinese), and switching the language retranslates and mirrors what is open.
#include "generated/intl/l10n.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// finished starts out false, so a message that has no translation element at all is later reported
// as untranslated.
struct Entry {
    QString source;
    QString translation;
    bool finished = false;
};

// id → entry of one .ts file.
QMap<QString, Entry> readCatalogue(const QString& path) {
    QFile file(path);
    // qFatal ends the whole test program, because an unreadable file handed on as an empty map
    // would look like a catalogue without messages.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QMap<QString, Entry> entries;
    QXmlStreamReader xml(&file);
    QString id;
    Entry entry;
    // One entry is gathered between the start and end tag of a message and stored at the end tag.
    // If an id occurs twice, the later message replaces the earlier one.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
            id = xml.attributes().value(QLatin1String("id")).toString();
            // Without this reset, a message lacking a source or translation would inherit the text
            // of the message before it.
            entry = Entry();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
            // Finished translations carry no type attribute, while open or dropped ones are
            // marked, for example type="unfinished". It must be read before readElementText, which
            // moves the reader on to the end tag.
            entry.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            entry.translation = xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            entries.insert(id, entry);
        }
    }
    // atEnd() also turns true on a parse error, so without this check a damaged file would pass as
    // a shorter catalogue.
    if (xml.hasError())
        qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    return entries;
}

QString catalogueFile(const char* name) {
    // The macro must expand to a string literal, since it is joined with the folder name at
    // compile time.
    return QStringLiteral(DROVANA_SOURCE_DIR "/translations/") + QLatin1String(name);
}

const QRegularExpression& hanCharacter() {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return han;
}

// Counts the language change events that reach a widget, and passes them on so that QLabel still
// handles them.
class LanguageChangeCounter : public QLabel {
public:
    int changes = 0;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange)
            ++changes;
        QLabel::changeEvent(event);
    }
};

} // namespace

// The slots run in the order they are declared and share the language of the process, so a test
// that loads one must stay below chineseBeforeAnyLoad.
class CatalogueTest : public QObject {
    Q_OBJECT
private slots:
    // Runs first: without any language loaded the screens read Chinese, never an id.
    void chineseBeforeAnyLoad() {
        // qtTrId returns the id itself when no translator knows it, so this fails if the Chinese
        // texts are not yet in place.
        QCOMPARE(qtTrId("page_back"), QStringLiteral("返回"));
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    }

    void bothCataloguesHoldEveryIdTranslated() {
        const auto chinese = readCatalogue(catalogueFile("drovana_zh_CN.ts"));
        const auto uyghur = readCatalogue(catalogueFile("drovana_ug.ts"));
        // Guards against nearly empty catalogues, for which the checks below would pass with
        // little to compare.
        QVERIFY(chinese.size() > 100);
        // QMap keys come out sorted, so the order of messages in the files does not matter. Once
        // this holds, the lookup of the Uyghur entry below always finds one.
        QCOMPARE(QStringList(uyghur.keys()), QStringList(chinese.keys()));
        // Faults are collected instead of failing at the first, so one run lists them all.
        QStringList faults;
        for (auto it = chinese.cbegin(); it != chinese.cend(); ++it) {
            const Entry& zh = *it;
            const Entry& ug = uyghur.value(it.key());
            if (zh.source.isEmpty())
                faults << it.key() + QStringLiteral(": no source text");
            if (!zh.finished || zh.translation != zh.source)
                faults << it.key() + QStringLiteral(": Chinese text differs from its source");
            if (!ug.finished || ug.translation.trimmed().isEmpty())
                faults << it.key() + QStringLiteral(": not translated into Uyghur");
            else if (ug.translation.contains(hanCharacter()))
                faults << it.key() + QStringLiteral(": Uyghur text holds Chinese: ") + ug.translation;
            // The placeholders of the source survive the translation.
            static const QRegularExpression placeholder(QStringLiteral("%\\d"));
            // Sorted lists let the translation reorder placeholders but not drop or repeat them:
            // "%2 %1" matches "%1 %2", "%1 %1" does not. The pattern takes one digit, so %10
            // counts as %1.
            QStringList wanted, found;
            for (auto m = placeholder.globalMatch(zh.source); m.hasNext();)
                wanted << m.next().captured();
            for (auto m = placeholder.globalMatch(ug.translation); m.hasNext();)
                found << m.next().captured();
            wanted.sort();
            found.sort();
            if (wanted != found)
                faults << it.key() + QStringLiteral(": placeholders differ in Uyghur");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A text added to the sources without updating the catalogues (scripts/update-translations) fails here.
    void cataloguesFollowTheSources() {
        const QString lupdate = QStringLiteral("/usr/lib/qt6/bin/lupdate");
        if (!QFile::exists(lupdate))
            QSKIP("lupdate is not installed");
        QTemporaryDir dir;
        // The file does not exist yet, so lupdate has no older entries to merge, and the real
        // catalogues stay untouched.
        const QString extracted = dir.filePath(QStringLiteral("extracted.ts"));
        QProcess run;
        run.start(lupdate, {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                            QStringLiteral("-extensions"), QStringLiteral("cpp,h"),
                            QStringLiteral(DROVANA_SOURCE_DIR "/app"),
                            QStringLiteral(DROVANA_SOURCE_DIR "/host"), QStringLiteral("-ts"), extracted});
        // This is also false when lupdate cannot start. The exit code means something only after
        // the process has finished.
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitCode(), 0);
        const auto fromSources = readCatalogue(extracted);
        const auto chinese = readCatalogue(catalogueFile("drovana_zh_CN.ts"));
        // Works both ways: an id that left the sources but is still in the catalogue fails too,
        // even if marked as vanished, because readCatalogue keeps such entries.
        QCOMPARE(QStringList(fromSources.keys()), QStringList(chinese.keys()));
        QStringList changed;
        for (auto it = fromSources.cbegin(); it != fromSources.cend(); ++it)
            if (it->source != chinese.value(it.key()).source)
                changed << it.key();
        QVERIFY2(changed.isEmpty(),
                 qPrintable(QStringLiteral("source texts changed: ") + changed.join(u' ')));
    }

    void switchingRetranslatesAndMirrorsOpenWidgets() {
        LanguageChangeCounter label;
        label.show();
        S::load(AppLocale::zhUG());
        // Qt posts the language change to open windows, so the label hears of it only once the
        // event loop has run.
        QCoreApplication::processEvents();
        QCOMPARE(qtTrId("page_back"), QStringLiteral("قايتىش"));
        QVERIFY(label.changes >= 1);
        QCOMPARE(label.layoutDirection(), Qt::RightToLeft);

        // The count goes on from the first switch, so the second one is measured against this
        // value and not against zero.
        const int before = label.changes;
        S::load(AppLocale::zhCN());
        QCoreApplication::processEvents();
        QCOMPARE(qtTrId("page_back"), QStringLiteral("返回"));
        QVERIFY(label.changes > before);
        QCOMPARE(label.layoutDirection(), Qt::LeftToRight);

        // English has no catalogue: the screens fall back to Chinese, left to right.
        S::load(AppLocale::en());
        QCOMPARE(qtTrId("page_back"), QStringLiteral("返回"));
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    }
};

// The label is a widget, so this test needs the full application object that QTEST_MAIN creates.
QTEST_MAIN(CatalogueTest)
#include "catalogue_test.moc"
