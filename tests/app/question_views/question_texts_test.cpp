// The texts the question views and dialogs derive from a question: the skill text with its red runs,
// the key words marked in a question, and the answer notation of both dialogs.
#include "question_views/answer_notation.h"
#include "question_views/key_phrase.h"

#include <QTest>

// Feeds literal explanations, key words and answers to the functions that turn them into display
// text, and compares what comes back with the expected strings. Qt Test calls a slot once for each
// row that its _data twin adds, and the slot fetches the columns by name. Functions that return
// runs are compared through render(), so one expected string states both the text and where the
// red lies. One test has no table: it follows a single explanation through three functions and
// checks that they agree on the phrase. The class has no fields, so no row depends on another.
Q_DECLARE_METATYPE(QList<TextRun>)

namespace {

// Runs written compactly: normal text as is, highlighted text in [brackets].
QString render(const QList<TextRun>& runs) {
    // Two red runs side by side would come out as "[√][×]", so a row expecting "[√×]" also demands
    // that neighbours are merged. Two normal runs side by side look the same as one.
    QString out;
    for (const TextRun& run : runs)
        out += run.highlighted ? QLatin1Char('[') + run.text + QLatin1Char(']') : run.text;
    return out;
}

} // namespace

class QuestionTextsTest : public QObject {
    Q_OBJECT
private slots:
    // The string literals are stored as QString, decoded from UTF-8, which matches the column type
    // that the test fetches. The second column is in the bracket notation of render().
    void skillTextRuns_data() {
        QTest::addColumn<QString>("explain");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << ""
                               << "技巧：暂无答题技巧";
        // Blanks and line breaks alone count as no explanation, so the placeholder appears here
        // too.
        QTest::newRow("blanks only") << "  \n "
                                     << "技巧：暂无答题技巧";
        // The quotation marks belong to the red run. The √ in the second sentence stays normal,
        // because marks turn red only when no key phrase is found.
        QTest::newRow("phrase up to the full-width full stop, the rest normal")
            << "技巧：题中有“实习期”。初次申领后12个月为实习期，√。"
            << "技巧：题中有[“实习期”]。初次申领后12个月为实习期，√。";
        QTest::newRow("prefix added before the phrase") << "题中有“逃逸”。肇事逃逸终生禁驾，√。"
                                                        << "技巧：题中有[“逃逸”]。肇事逃逸终生禁驾，√。";
        // A prefix with an ASCII colon counts as present: it is neither doubled nor rewritten with
        // the full-width colon.
        QTest::newRow("ASCII colon prefix kept") << "技巧:题中有禁止!其余"
                                                 << "技巧:题中有[禁止]!其余";
        QTest::newRow("full-width point ends it") << "题中有限速．30"
                                                  << "技巧：题中有[限速]．30";
        // The point is not checked for digits around it, so "3.5米" gives a red "3" and the rest is
        // normal.
        QTest::newRow("ASCII point ends it, also inside a number") << "题中有3.5米。"
                                                                   << "技巧：题中有[3].5米。";
        QTest::newRow("full-width exclamation ends it") << "题中有危险！慢行"
                                                        << "技巧：题中有[危险]！慢行";
        // A comma does not end the phrase, so with no stop or exclamation mark the red runs to the
        // end of the text.
        QTest::newRow("no sentence end: the rest is the phrase") << "题中有不得超车，选错"
                                                                 << "技巧：题中有[不得超车，选错]";
        QTest::newRow("only the first marker counts") << "题中有甲。题中有乙。"
                                                      << "技巧：题中有[甲]。题中有乙。";
        // Nothing follows the marker, so there must be no red run at all; an empty one would show
        // as "[]".
        QTest::newRow("marker at the very end") << "技巧：题中有"
                                                << "技巧：题中有";
        QTest::newRow("marker then a full stop at once") << "题中有。对"
                                                         << "技巧：题中有。对";
        QTest::newRow("no marker: each mark in red") << "饮酒驾驶记12分，×；系安全带，√；✕不对"
                                                     << "技巧：饮酒驾驶记12分，[×]；系安全带，[√]；[✕]不对";
        QTest::newRow("marks next to each other") << "√×"
                                                  << "技巧：[√×]";
        QTest::newRow("trimmed first") << "  题中有“雾天”。√  "
                                       << "技巧：题中有[“雾天”]。√";
        QTest::newRow("markup stays text") << "题中有<b>红灯</b>。"
                                           << "技巧：题中有[<b>红灯</b>]。";
    }

    // Red exactly where the design puts it: the key phrase after 题中有 up to its sentence end, else the
    // check marks; everything else, full stops included, normal.
    void skillTextRuns() {
        QFETCH(QString, explain);
        QFETCH(QString, shown);
        // The leading :: is needed: inside the class the plain name means this slot, which hides
        // the free function.
        const QList<TextRun> runs = ::skillTextRuns(explain);
        QCOMPARE(render(runs), shown);
        // An empty normal run leaves no trace in the rendered string, so it has to be looked for
        // separately.
        for (const TextRun& run : runs)
            QVERIFY(!run.text.isEmpty());
    }

    // Terms are expected without their quotation marks and in order of appearance, whereas the red
    // run of the skill text keeps the marks.
    void keywordTerms_data() {
        QTest::addColumn<QString>("explain");
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("one quoted phrase")
            << "题中有“记分周期”。记分周期为12个月，×。" << QStringList{"记分周期"};
        QTest::newRow("two quoted phrases")
            << "题中有“黄灯”和“已越过停止线”。" << QStringList{"黄灯", "已越过停止线"};
        QTest::newRow("ASCII and corner quotes")
            << "题中有\"雾灯\"、「近光灯」。" << QStringList{"雾灯", "近光灯"};
        // With no quotes the phrase is cut at the blanks and at both kinds of comma, and no empty
        // piece is left from the blank before the full stop.
        QTest::newRow("unquoted, split at separators")
            << "题中有 停车、让行，礼让 。" << QStringList{"停车", "让行", "礼让"};
        QTest::newRow("no marker") << "醉驾属于危险驾驶罪，√。" << QStringList{};
        // An empty pair of quotes gives no term; the quote characters themselves must not become
        // one.
        QTest::newRow("empty quotes only") << "题中有“”。" << QStringList{};
        QTest::newRow("repeats once") << "题中有“安全带”“安全带”。" << QStringList{"安全带"};
        QTest::newRow("after trimming") << "  题中有“逃逸”。  " << QStringList{"逃逸"};
    }

    void keywordTerms() {
        QFETCH(QString, explain);
        QFETCH(QStringList, terms);
        QCOMPARE(::keywordTerms(explain), terms);
    }

    void markTerms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QString>("shown");
        QTest::newRow("every occurrence")
            << "实习期内，实习期满" << QStringList{"实习期"} << "[实习期]内，[实习期]满";
        // The shorter term stands first in the list, yet the longer one wins. Taking the first hit
        // would give "[停车]让行".
        QTest::newRow("longest at one place")
            << "停车让行" << QStringList{"停车", "停车让行"} << "[停车让行]";
        QTest::newRow("adjacent terms join") << "黄灯亮" << QStringList{"黄灯", "亮"} << "[黄灯亮]";
        // Case is ignored only for matching; the text shown keeps its own capitals.
        QTest::newRow("letter case ignored") << "Stop at ABS" << QStringList{"abs"} << "Stop at [ABS]";
        QTest::newRow("not found") << "超车" << QStringList{"掉头"} << "超车";
        QTest::newRow("no terms") << "超车" << QStringList{} << "超车";
        QTest::newRow("empty text") << "" << QStringList{"x"} << "";
        QTest::newRow("markup is text like any other")
            << "<b>x</b> 与 x" << QStringList{"x"} << "<b>[x]</b> 与 [x]";
    }

    void markTerms() {
        QFETCH(QString, text);
        QFETCH(QStringList, terms);
        QFETCH(QString, shown);
        QCOMPARE(render(::markTerms(text, terms)), shown);
    }

    // The dialogs' colouring and the stem's marker find the same phrase.
    void stemMarkerAndDialogAgree() {
        const QString explain = QStringLiteral("题中有“危险报警闪光灯”。停车排障时先开危险报警闪光灯，√。");
        const std::optional<PhraseSpan> span = keyPhraseSpan(explain);
        // Must come before the span is read: a failed check leaves the slot, so an empty optional
        // is never dereferenced.
        QVERIFY(span);
        QCOMPARE(explain.mid(span->start, span->length), QStringLiteral("“危险报警闪光灯”"));
        const QList<TextRun> runs = ::skillTextRuns(explain);
        // Run 0 is the normal text up to and including the marker, so the phrase is run 1. value()
        // returns a default run if the list is too short, which fails the comparison instead of
        // reading out of range.
        QCOMPARE(runs.value(1), (TextRun{QStringLiteral("“危险报警闪光灯”"), true}));
        QCOMPARE(::keywordTerms(explain), QStringList{QStringLiteral("危险报警闪光灯")});
    }

    // As the row names show, type "1" is single choice, "2" true/false and "3" multiple choice.
    void notation_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << QStringList{} << "1"
                              << "—";
        QTest::newRow("true/false A") << QStringList{"A"} << "2"
                                      << "√";
        QTest::newRow("true/false b lower case") << QStringList{" b "} << "2"
                                                 << "×";
        // Each answer is translated on its own and repeats are kept, so four words give four
        // marks.
        QTest::newRow("true/false words") << QStringList{"正确", "错误", "对", "错"} << "2"
                                          << "√、×、√、×";
        QTest::newRow("true/false marks") << QStringList{"√", "×", "✕"} << "2"
                                          << "√、×、×";
        // Only A, B and the known words and marks are translated for true/false; other text passes
        // through.
        QTest::newRow("true/false other text kept") << QStringList{"C"} << "2"
                                                    << "C";
        // The type decides, not the letter: the same "a" that would be √ in a true/false question
        // is only put in upper case here.
        QTest::newRow("single choice letters are never marks") << QStringList{"a"} << "1"
                                                               << "A";
        QTest::newRow("multiple joined") << QStringList{"A", " b"} << "3"
                                         << "A、B";
        QTest::newRow("single choice word kept") << QStringList{"正确"} << "1"
                                                 << "正确";
    }

    void notation() {
        QFETCH(QStringList, answers);
        QFETCH(QString, type);
        QFETCH(QString, shown);
        QCOMPARE(formatAnswerLabels(answers, type), shown);
    }

    void rightAnswerPieces_data() {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown");
        QTest::newRow("bar") << "A|C"
                             << "3"
                             << "A、C";
        QTest::newRow("ideographic comma") << "A、C"
                                           << "3"
                                           << "A、C";
        QTest::newRow("comma") << "A,C"
                               << "3"
                               << "A、C";
        // Pieces are trimmed and blank ones dropped, so the last bar adds no third answer.
        QTest::newRow("slash and blanks") << " a / c | "
                                          << "3"
                                          << "A、C";
        QTest::newRow("lower-case single choice") << "b"
                                                  << "1"
                                                  << "B";
        QTest::newRow("true/false right") << "A"
                                          << "2"
                                          << "√";
        QTest::newRow("empty") << ""
                               << "1"
                               << "—";
        // No piece survives the split, so the result is the same dash as for an empty answer.
        QTest::newRow("separators only") << "|、"
                                         << "3"
                                         << "—";
    }

    void rightAnswerPieces() {
        QFETCH(QString, right);
        QFETCH(QString, type);
        QFETCH(QString, shown);
        QCOMPARE(formatAnswerLabels(splitRightAnswer(right), type), shown);
    }
};

// Starts a core application without a GUI, so the functions tested here must work without widgets
// or fonts.
QTEST_GUILESS_MAIN(QuestionTextsTest)
#include "question_texts_test.moc"
