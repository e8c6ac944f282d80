// The application's readers of server replies, on any bytes a server (or something in its place) may
// answer: the envelope, question pages read straight from the bytes and the same pages read through
// QJsonDocument, and the records of the special banks, the signs, the vehicle types and the user.
// Every reader must either read or throw std::runtime_error; the two question-page readers must agree
// on whether a reply reads and on the records it holds.
#include "fuzz_check.h"
#include "models/full_score_models.h"
#include "models/question_model.h"
#include "models/question_reply_reader.h"
#include "models/reply_envelope.h"
#include "models/special_bank_questions.h"
#include "models/three_ability_models.h"
#include "models/traffic_sign_models.h"
#include "models/user_info_item_model.h"
#include "models/vehicle_type.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace {
using drovana::fuzz::check;

// Runs a reader; its documented failure is a runtime_error, anything else escapes to the fuzzer.
template <typename F> bool reads(F&& reader) {
    try {
        reader();
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

struct Page {
    QuestionList list;
    std::optional<int> total;
    bool isObject = false;
};

// A page the way the application read it before the fast reader: the whole document, then the envelope
// and each record of data.list.
std::optional<Page> slowPage(const QByteArray& reply) {
    Page page;
    bool ok = reads([&] {
        const ReplyEnvelope envelope = ReplyEnvelope::fromBytes(reply);
        if (!envelope.data.isObject())
            return;
        page.isObject = true;
        const QJsonObject data = envelope.data.toObject();
        const QJsonValue list = data.value(QLatin1String("list"));
        if (list.isArray())
            for (const QJsonValue& v : list.toArray())
                page.list.append(QuestionModel::fromJson(v));
    });
    return ok ? std::optional<Page>(std::move(page)) : std::nullopt;
}

std::optional<Page> fastPage(const QByteArray& reply) {
    Page page;
    bool ok = reads([&] {
        auto info = question_reply::appendPage(reply, page.list);
        page.isObject = info.isObject;
        page.total = info.total;
    });
    return ok ? std::optional<Page>(std::move(page)) : std::nullopt;
}

void readEverything(const QJsonValue& data) {
    reads([&] { special_bank_questions::parseFullScoreQuestions(data); });
    reads([&] { special_bank_questions::parseLicenseRestoreQuestions(data); });
    reads([&] { readTrafficSignTypes(data); });
    reads([&] { readTrafficSigns(data); });
    reads([&] { ThreeAbilityStatistics::fromJson(data); });
    reads([&] { BankStatistics::fromJson(data); });
    const QJsonObject object = data.toObject();
    reads([&] { UserInfoItemModel::fromJson(object.value(QLatin1String("userInfo")).toObject()); });
    for (const char* key : {"list", "questions", "categories", "carTypes"}) {
        const QJsonArray items = object.value(QLatin1String(key)).toArray();
        for (const QJsonValue& item : items) {
            reads([&] {
                special_bank_questions::threeAbilityToQuestion(ThreeAbilityQuestion::fromJson(item));
            });
            reads([&] { special_bank_questions::fullScoreToQuestion(FullScoreQuestion::fromJson(item)); });
            reads([&] {
                special_bank_questions::licenseRestoreToQuestion(LicenseRestoreQuestion::fromJson(item));
            });
            reads([&] { FullScoreCarType::fromJson(item); });
            reads([&] { QuestionTypeCount::fromJson(item); });
            reads([&] { VehicleType::fromJson(item.toObject()); });
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const auto slow = slowPage(reply);
    const auto fast = fastPage(reply);
    check(slow.has_value() == fast.has_value(),
          std::string("the page readers disagree on whether this reads: ") +
              (slow ? "QJsonDocument reads it" : "the fast reader reads it"));
    if (slow) {
        check(slow->isObject == fast->isObject, "the page readers disagree on the shape of data");
        check(slow->list == fast->list, "the page readers read different questions");
    }
    QuestionList all;
    reads([&] { question_reply::appendList(reply, all); });

    ReplyEnvelope envelope;
    if (reads([&] { envelope = ReplyEnvelope::fromBytes(reply); }))
        readEverything(envelope.data);
    return 0;
}
