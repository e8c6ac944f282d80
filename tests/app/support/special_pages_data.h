#pragma once
// Answers of the special banks and the traffic-sign service for page tests on an HttpFixture: the
// three-ability bank, the full-score and cancellation-recovery banks, and the traffic signs with the
// demo bank's own sign pictures.
#include "http_fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <atomic>
#include <memory>

namespace special_pages_data {

// `count` three-ability questions of one question type (1 true/false, 2 single choice).
inline QByteArray threeAbilityQuestions(int firstId, int count, int questionType) {
    QByteArray list;
    for (int i = 0; i < count; ++i) {
        const QByteArray id = QByteArray::number(firstId + i);
        QByteArray q =
            "{\"id\":" + id + ",\"test_type\":1,\"question_type\":" + QByteArray::number(questionType) +
            ",\"title\":\"三力题" + id + "\",\"answer_correct\":\"" + (questionType == 1 ? "A" : "B") + "\"";
        if (questionType == 2)
            q += ",\"answer_options\":[\"甲\",\"乙\",\"丙\",\"丁\"]";
        list += (i ? "," : "") + q + "}";
    }
    return list;
}

struct ThreeAbilityBank {
    int trueFalse = 10;    // questions the mock exam's true/false request gets
    int singleChoice = 10; // and its single-choice request
    int listed = 25;       // questions of the practice list
    int delayMs = 0;
};

// Serves the three-ability bank; the bank can be changed between requests through the returned pointer.
inline std::shared_ptr<ThreeAbilityBank> serveThreeAbility(HttpFixture& server) {
    auto bank = std::make_shared<ThreeAbilityBank>();
    server.on("/api/sanliapi/getTestQuestions", [bank](const RecordedRequest& r) {
        const int type = r.form.value("question_type").toInt();
        const int count = type == 1 ? bank->trueFalse : bank->singleChoice;
        FixtureReply reply =
            HttpFixture::envelope(1, "{\"questions\":[" + threeAbilityQuestions(type * 1000, count, type) +
                                         "],\"total\":" + QByteArray::number(count) + "}");
        reply.delayMs = bank->delayMs;
        return reply;
    });
    server.on("/api/sanliapi/getQuestionList", [bank](const RecordedRequest&) {
        const int tf = bank->listed / 2;
        QByteArray list = threeAbilityQuestions(5000, tf, 1);
        if (bank->listed - tf > 0)
            list += (tf ? "," : "") + threeAbilityQuestions(6000, bank->listed - tf, 2);
        FixtureReply reply = HttpFixture::envelope(1, "{\"list\":[" + list +
                                                          "],\"total\":" + QByteArray::number(bank->listed) +
                                                          ",\"page\":1,\"pageSize\":100,\"totalPages\":1}");
        reply.delayMs = bank->delayMs;
        return reply;
    });
    return bank;
}

// A full-score or cancellation-recovery question map of a type (1 true/false, 2 single choice).
inline QByteArray bankQuestion(int id, int questionType, bool licenseRestore) {
    const QByteArray answer =
        licenseRestore ? (questionType == 1 ? "1" : "2") : (questionType == 1 ? "A" : "B");
    return "{\"id\":" + QByteArray::number(id) + ",\"question_type\":" + QByteArray::number(questionType) +
           ",\"question\":\"题目" + QByteArray::number(id) + "\",\"answer_options\":" +
           (questionType == 1 ? QByteArray("[\"正确\",\"错误\"]")
                              : QByteArray("[\"甲\",\"乙\",\"丙\",\"丁\"]")) +
           ",\"answer_correct\":\"" + answer + "\"}";
}

struct SpecialBank {
    QByteArray categories = R"([{"id":1,"name":"小车"},{"id":2,"name":"货车"},{"id":3,"name":"客车"}])";
    QByteArray types = R"([{"type":1,"name":"判断题","count":120},{"type":2,"name":"单选题","count":80}])";
    int questions = 50; // questions a getTestQuestions answer holds
    int status = 200;   // of every answer
    int delayMs = 0;    // of getTestQuestions
};

// Serves one special bank under `prefix` ("/api/manfenxuexiapi/" or "/api/zhuxiaohuifuapi/").
inline std::shared_ptr<SpecialBank> serveSpecialBank(HttpFixture& server, const QString& prefix) {
    auto bank = std::make_shared<SpecialBank>();
    const bool licenseRestore = prefix.contains(QLatin1String("zhuxiao"));
    auto statusOr = [bank](FixtureReply reply) {
        if (bank->status != 200) {
            reply.status = bank->status;
            reply.body = "busy";
        }
        return reply;
    };
    server.on(prefix + "getConfig", [bank, statusOr](const RecordedRequest&) {
        return statusOr(HttpFixture::envelope(1, "{\"categories\":" + bank->categories + "}"));
    });
    server.on(prefix + "getStatistics", [bank, statusOr](const RecordedRequest&) {
        return statusOr(HttpFixture::envelope(1, "{\"total\":200,\"types\":" + bank->types + "}"));
    });
    server.on(prefix + "getTestQuestions", [bank, statusOr, licenseRestore](const RecordedRequest& r) {
        const int type = qMax(1, r.form.value("question_type").toInt());
        QByteArray list;
        for (int i = 0; i < bank->questions; ++i)
            list += (i ? "," : "") + bankQuestion(100 + i, type, licenseRestore);
        FixtureReply reply = statusOr(HttpFixture::envelope(1, "{\"questions\":[" + list + "]}"));
        reply.delayMs = bank->delayMs;
        return reply;
    });
    return bank;
}

// The demo bank's sign pictures, drawn by us.
inline QString demoSignFolder() {
    // Not from __FILE__: with ccache's base folder that is relative to the build folder, not to where
    // a test runs.
    return QStringLiteral(DROVANA_SOURCE_DIR "/server/demo/media/signs");
}

struct SignBank {
    QByteArray types;
    QByteArray icons; // the "icons" list
    int status = 200;
    int delayMs = 0;
    std::atomic<int> pictureRequests{0};
};

inline QByteArray sign(int id, int type, const char* code, const char* name, const QByteArray& image,
                       const char* description) {
    return "{\"id\":" + QByteArray::number(id) + ",\"code\":\"" + code + "\",\"name\":\"" + name +
           "\",\"icon_type\":" + QByteArray::number(type) + ",\"icon_type_text\":\"" +
           (type == 1   ? QByteArray("警告标志")
            : type == 2 ? QByteArray("禁令标志")
                        : QByteArray("指示标志")) +
           "\",\"image\":\"" + image + "\",\"description\":\"" + description +
           "\",\"category_id\":" + QByteArray::number(type) + ",\"remark\":null}";
}

// Serves sign categories 1, 2, 3 and 7 (the last without signs) and signs with the demo pictures under
// /uploads/signs/; `base` is the fixture's address ("http://127.0.0.1:<port>/").
inline std::shared_ptr<SignBank> serveSigns(HttpFixture& server, const QString& base) {
    auto bank = std::make_shared<SignBank>();
    const QByteArray root = base.toUtf8() + "uploads/signs/";
    bank->types =
        R"([{"id":1,"name":"警告标志","count":5},{"id":2,"name":"禁令标志","count":3},)"
        R"({"id":3,"name":"指示标志","count":1},{"id":7,"name":"其他标志（含辅助标志与说明）","count":2}])";
    bank->icons =
        "[" + sign(1, 1, "W-01", "注意危险", root + "danger.png", "提醒前方路段有危险，谨慎驾驶。") + "," +
        sign(2, 1, "W-02", "注意行人", root + "pedestrian.png", "前方行人较多，注意减速避让。") + "," +
        sign(3, 1, "", "注意儿童", root + "children.png", "前方有学校、幼儿园等儿童出没的地方。") + "," +
        sign(4, 1, "W-04", "急弯路", root + "curve.png", "前方道路有急弯，减速慢行。") + "," +
        sign(5, 1, "W-05", "陡坡", "", "") + "," +
        sign(6, 2, "P-01", "停车让行", root + "stop.png", "车辆必须在停止线前停车观察，确认安全后通行。") +
        "," + sign(7, 2, "P-02", "禁止驶入", root + "missing.png", "禁止一切车辆驶入。") + "," +
        sign(8, 2, "P-03", "限制速度60", root + "limit60.png", "限制机动车行驶速度不超过每小时60公里。") +
        "," + sign(11, 3, "I-01", "直行", root + "straight.png", "只准一切车辆直行。") + "]";
    server.on("/api/jiaotongtubiaoapi/getIconTypes", [bank](const RecordedRequest&) {
        FixtureReply reply = HttpFixture::envelope(1, bank->types);
        reply.status = bank->status;
        reply.delayMs = bank->delayMs;
        return reply;
    });
    server.on("/api/jiaotongtubiaoapi/getAllIcons", [bank](const RecordedRequest&) {
        FixtureReply reply = HttpFixture::envelope(1, "{\"icons\":" + bank->icons + "}");
        reply.status = bank->status;
        return reply;
    });
    const QDir folder(demoSignFolder());
    for (const QString& file : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        QFile f(folder.filePath(file));
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        server.on(QStringLiteral("/uploads/signs/") + file, [bank, bytes](const RecordedRequest&) {
            ++bank->pictureRequests;
            FixtureReply reply;
            reply.body = bytes;
            reply.contentType = "image/png";
            return reply;
        });
    }
    return bank;
}

} // namespace special_pages_data
