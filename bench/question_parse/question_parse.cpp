// Reads a generated 2,000-question reply (realistic Chinese text, 600-900 bytes a question, in the server's
// envelope) into QuestionModel records the way the loaders do (envelope checked, then the page read straight
// from the bytes) and compares that whole read with QJsonDocument::fromJson of the same bytes alone. The
// former reader (QJsonDocument, envelope, record reader) is timed beside it. Prints medians of many rounds,
// the ratios, and the memory the 2,000 records hold.
#include "models/question_model.h"
#include "models/question_reply_reader.h"
#include "models/reply_envelope.h"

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

const char* const kPhrases[] = {"驾驶机动车在道路上行驶",
                                "遇到前方路口交通阻塞时",
                                "应当依次停在路口以外等候",
                                "不得进入路口",
                                "在没有中心线的道路上",
                                "发现后车发出超车信号后",
                                "如果条件许可",
                                "应当降低速度靠右让路",
                                "夜间会车时应当在距相对方向来车150米以外",
                                "改用近光灯",
                                "驾驶人在驾驶证丢失期间仍驾驶机动车的",
                                "由公安机关交通管理部门扣留机动车",
                                "雨天路面湿滑",
                                "制动距离会明显延长",
                                "应当适当降低车速",
                                "加大与前车的跟车距离",
                                "高速公路上行驶",
                                "遇有雾、雨、雪等低能见度气象条件时",
                                "应当开启雾灯",
                                "这个标志的含义是什么",
                                "前方道路施工",
                                "注意行人",
                                "机动车通过没有交通信号灯的铁路道口时",
                                "应当减速或者停车观察",
                                "确认安全后通过"};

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
        QJsonObject q{
            {"id", 1000 + i},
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
            {"image",
             i % 5 == 0
                 ? QJsonValue(QStringLiteral("http://127.0.0.1:8787/uploads/signs/s%1.png").arg(i % 24))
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
    const QJsonObject envelope{{"code", 1},
                               {"msg", QStringLiteral("成功")},
                               {"time", "1716280000"},
                               {"data", QJsonObject{{"list", list}, {"total", count}}}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

double medianMs(std::vector<qint64>& ns) {
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2] / 1e6;
}

// The former way: the whole reply as a QJsonDocument, the envelope, then the record reader on data.list.
QuestionList readOld(const QByteArray& bytes) {
    const ReplyEnvelope envelope = ReplyEnvelope::fromBytes(bytes);
    if (envelope.code != 1)
        std::abort();
    const QJsonArray list = envelope.data.toObject().value(QLatin1String("list")).toArray();
    QuestionList out;
    out.reserve(list.size());
    for (const QJsonValue& item : list)
        out.append(QuestionModel::fromJson(item));
    return out;
}

// What the loaders do now: the request layer checks the envelope from the bytes, the loader reads the page
// from the same bytes.
QuestionList readFast(const QByteArray& bytes) {
    if (question_reply::readEnvelope(bytes).code != 1)
        std::abort();
    QuestionList out;
    question_reply::appendPage(bytes, out);
    return out;
}

size_t heapInUse() {
    return mallinfo2().uordblks;
}

// Resident memory of the process in KiB, from /proc.
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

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
        // Only the fast read, for a profiler.
        size_t n = 0;
        for (int i = 0; i < rounds; ++i)
            n += readFast(bytes).size();
        std::printf("%zu\n", n);
        return 0;
    }

    // The fast reader keeps its parser buffers between replies (per thread); what stays resident after one
    // read:
    const long rssBefore = residentKiB();
    (void)readFast(bytes);
    const long parserKiB = residentKiB() - rssBefore;

    // Both readers must give the same records before their times mean anything.
    if (readFast(bytes) != readOld(bytes)) {
        std::printf("the fast reader and the former reader disagree\n");
        return 1;
    }
    for (int i = 0; i < 3; ++i) { // warm up
        (void)readFast(bytes);
        (void)readOld(bytes);
    }

    std::vector<qint64> bare, fast, old, envelopeOnly;
    QElapsedTimer t;
    size_t checksum = 0;
    for (int r = 0; r < rounds; ++r) {
        // Every timing stops before anything is freed: documents and records are dropped after it.
        t.start();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        bare.push_back(t.nsecsElapsed());
        checksum += doc.object().size();

        t.start();
        const QuestionList fastList = readFast(bytes);
        fast.push_back(t.nsecsElapsed());
        checksum += fastList.size();

        t.start();
        const QuestionList oldList = readOld(bytes);
        old.push_back(t.nsecsElapsed());
        checksum += oldList.size();

        t.start();
        checksum += question_reply::readEnvelope(bytes).code;
        envelopeOnly.push_back(t.nsecsElapsed());
    }
    const double bareMs = medianMs(bare), fastMs = medianMs(fast), oldMs = medianMs(old);
    std::printf("QJsonDocument::fromJson alone:        %7.2f ms (median of %d)\n", bareMs, rounds);
    std::printf("fast read (envelope + records):       %7.2f ms (of which the envelope check %.2f ms)\n",
                fastMs, medianMs(envelopeOnly));
    std::printf("former read (QJsonDocument + records): %6.2f ms (ratio %.2f)\n", oldMs, oldMs / bareMs);
    std::printf("ratio fast/bare:                      %7.2f  (goal <= 1.60, whole < 20 ms)\n",
                fastMs / bareMs);

    // Memory held by the records alone (nothing else stays alive after the fast read).
    const size_t before = heapInUse();
    QuestionList records = readFast(bytes);
    const size_t after = heapInUse();
    std::printf("memory of %lld records:              %7.2f MiB (%.0f bytes a record, sizeof %zu)\n",
                qlonglong(records.size()), (after - before) / 1048576.0,
                double(after - before) / records.size(), sizeof(QuestionModel));
    std::printf("parser buffers kept between replies:  %7.2f MiB resident\n", parserKiB / 1024.0);
    const bool ok = fastMs / bareMs <= 1.6 && fastMs < 20.0;
    std::printf("%s (checksum %zu)\n", ok ? "GOAL MET" : "GOAL MISSED", checksum);
    return 0;
}
