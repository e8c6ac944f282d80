// Reads a generated 2,000-question reply (realistic Chinese text, 600-900 bytes a question) into
// QuestionModel records and compares the whole read with QJsonDocument::fromJson of the same bytes.
// Prints the median of many rounds, the ratio, and the memory the 2,000 records hold.
#include "models/question_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

const char* const kPhrases[] = {
    "驾驶机动车在道路上行驶", "遇到前方路口交通阻塞时", "应当依次停在路口以外等候", "不得进入路口",
    "在没有中心线的道路上", "发现后车发出超车信号后", "如果条件许可", "应当降低速度靠右让路",
    "夜间会车时应当在距相对方向来车150米以外", "改用近光灯", "驾驶人在驾驶证丢失期间仍驾驶机动车的",
    "由公安机关交通管理部门扣留机动车", "雨天路面湿滑", "制动距离会明显延长", "应当适当降低车速",
    "加大与前车的跟车距离", "高速公路上行驶", "遇有雾、雨、雪等低能见度气象条件时", "应当开启雾灯",
    "这个标志的含义是什么", "前方道路施工", "注意行人", "机动车通过没有交通信号灯的铁路道口时",
    "应当减速或者停车观察", "确认安全后通过"};

QString sentence(QRandomGenerator& rng, int minBytes) {
    QString s;
    while (s.toUtf8().size() < minBytes) {
        if (!s.isEmpty())
            s += rng.bounded(3) ? QStringLiteral("，") : QStringLiteral("；");
        s += QString::fromUtf8(kPhrases[rng.bounded(int(std::size(kPhrases)))]);
    }
    return s + QStringLiteral("。");
}

QByteArray makeReply(int count) {
    QRandomGenerator rng(20240521);
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        const int type = 1 + rng.bounded(3);
        QJsonObject q{{"id", 1000 + i},
                      {"lang", "zh"},
                      {"cate", QString::number(1 + rng.bounded(6))},
                      {"area", ""},
                      {"kemu", type == 3 ? "4" : "1"},
                      {"type", QString::number(type)},
                      {"tags", QStringLiteral("安全驾驶")},
                      {"question", sentence(rng, 90 + rng.bounded(60))},
                      {"right", type == 3 ? "A|C|D" : (type == 2 ? "A" : "B")},
                      {"question_voice", QStringLiteral("http://127.0.0.1:8787/uploads/voice/q%1.mp3").arg(i)},
                      {"explain", sentence(rng, 150 + rng.bounded(180))},
                      {"explain_voice", QStringLiteral("http://127.0.0.1:8787/uploads/voice/e%1.mp3").arg(i)},
                      {"image", i % 5 == 0 ? QJsonValue(QStringLiteral("http://127.0.0.1:8787/uploads/signs/s%1.png").arg(i % 24))
                                           : QJsonValue("")},
                      {"hard", QString::number(1 + rng.bounded(3))},
                      {"status", 1}};
        if (type == 2) {
            for (const char* k : {"a", "b", "c", "d"})
                q.insert(QLatin1String(k), "");
        } else {
            for (const char* k : {"a", "b", "c", "d"})
                q.insert(QLatin1String(k), sentence(rng, 18 + rng.bounded(20)));
        }
        list.append(q);
    }
    const QJsonObject envelopeData{{"list", list}, {"total", count}};
    return QJsonDocument(envelopeData).toJson(QJsonDocument::Compact);
}

double medianMs(std::vector<qint64>& ns) {
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2] / 1e6;
}

QuestionList readAll(const QJsonDocument& doc) {
    const QJsonArray list = doc.object().value(QLatin1String("list")).toArray();
    QuestionList out;
    out.reserve(list.size());
    for (const QJsonValue& item : list)
        out.append(QuestionModel::fromJson(item));
    return out;
}

// The plain way, for comparison: ask the object for every key and copy the value out.
QuestionList readPlain(const QJsonDocument& doc) {
    const QJsonArray list = doc.object().value(QLatin1String("list")).toArray();
    QuestionList out;
    out.reserve(list.size());
    for (const QJsonValue& item : list) {
        const QJsonObject o = item.toObject();
        QuestionModel q;
        q.id = o.value(QLatin1String("id")).toInt();
        q.lang = o.value(QLatin1String("lang")).toString();
        q.cate = o.value(QLatin1String("cate")).toString();
        q.area = o.value(QLatin1String("area")).toString();
        q.kemu = o.value(QLatin1String("kemu")).toString();
        q.type = o.value(QLatin1String("type")).toString();
        q.tags = o.value(QLatin1String("tags")).toString();
        q.question = o.value(QLatin1String("question")).toString();
        q.a = o.value(QLatin1String("a")).toString();
        q.b = o.value(QLatin1String("b")).toString();
        q.c = o.value(QLatin1String("c")).toString();
        q.d = o.value(QLatin1String("d")).toString();
        q.right = o.value(QLatin1String("right")).toString();
        q.questionVoice = o.value(QLatin1String("question_voice")).toString();
        q.explain = o.value(QLatin1String("explain")).toString();
        q.explainVoice = o.value(QLatin1String("explain_voice")).toString();
        q.image = o.value(QLatin1String("image")).toString();
        q.hard = o.value(QLatin1String("hard")).toString();
        q.status = o.value(QLatin1String("status")).toDouble();
        for (const QJsonValue& a : o.value(QLatin1String("userAnswer")).toArray())
            q.userAnswer.append(a.toString());
        out.append(std::move(q));
    }
    return out;
}

size_t heapInUse() { return mallinfo2().uordblks; }

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = 2000;
    const int rounds = argc > 1 ? std::max(5, atoi(argv[1])) : 40;
    const QByteArray bytes = makeReply(count);
    std::printf("reply: %d questions, %lld bytes (%.0f bytes a question)\n", count, qlonglong(bytes.size()),
                double(bytes.size()) / count);

    if (qEnvironmentVariableIsSet("QUESTION_PARSE_DUMP")) {
        QFile out(qEnvironmentVariable("QUESTION_PARSE_DUMP"));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    if (qEnvironmentVariableIsSet("QUESTION_PARSE_PROFILE")) {
        // Only the record reading, for a profiler.
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        size_t n = 0;
        for (int i = 0; i < rounds; ++i)
            n += readAll(doc).size();
        std::printf("%zu\n", n);
        return 0;
    }

    // Warm up both paths.
    for (int i = 0; i < 3; ++i)
        (void)readAll(QJsonDocument::fromJson(bytes));

    std::vector<qint64> bare, whole, plain;
    QElapsedTimer t;
    size_t checksum = 0;
    for (int r = 0; r < rounds; ++r) {
        t.start();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        bare.push_back(t.nsecsElapsed());
        checksum += doc.object().size();

        // Both timings stop before anything is freed: the document and the records are dropped
        // at the end of the round.
        t.start();
        const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
        const QuestionList list = readAll(parsed);
        whole.push_back(t.nsecsElapsed());
        checksum += list.size();

        t.start();
        const QJsonDocument parsedAgain = QJsonDocument::fromJson(bytes);
        const QuestionList plainList = readPlain(parsedAgain);
        plain.push_back(t.nsecsElapsed());
        checksum += plainList.size();
    }
    const double bareMs = medianMs(bare), wholeMs = medianMs(whole), plainMs = medianMs(plain);
    std::printf("QJsonDocument::fromJson alone:      %7.2f ms (median of %d)\n", bareMs, rounds);
    std::printf("fromJson + QuestionModel records:   %7.2f ms\n", wholeMs);
    std::printf("fromJson + plain extraction:        %7.2f ms (ratio %.2f, no type checks)\n", plainMs,
                plainMs / bareMs);
    std::printf("ratio whole/bare:                   %7.2f  (goal <= 1.60, whole < 20 ms)\n", wholeMs / bareMs);

    // Memory held by the records alone (the parsed document is kept alive while measuring).
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const size_t before = heapInUse();
    QuestionList records = readAll(doc);
    const size_t after = heapInUse();
    std::printf("memory of %lld records:            %7.2f MiB (%.0f bytes a record, sizeof %zu)\n",
                qlonglong(records.size()), (after - before) / 1048576.0, double(after - before) / records.size(),
                sizeof(QuestionModel));
    const bool ok = wholeMs / bareMs <= 1.6 && wholeMs < 20.0;
    std::printf("%s (checksum %zu)\n", ok ? "GOAL MET" : "GOAL MISSED", checksum);
    return 0;
}
