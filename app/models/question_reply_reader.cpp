#include "models/question_reply_reader.h"

#include "models/reader_rules.h"

#include <simdjson.h>

#include <QJsonArray>
#include <cstring>
#include <vector>

namespace question_reply {

namespace {

using reader_rules::Kind;
namespace dom = simdjson::dom;

// simdjson's values as a source for the shared reading rules.
struct SimdValue {
    dom::element e;

    Kind kind() const {
        switch (e.type()) {
        case dom::element_type::ARRAY:
            return Kind::Array;
        case dom::element_type::OBJECT:
            return Kind::Object;
        case dom::element_type::INT64:
        case dom::element_type::UINT64:
        case dom::element_type::DOUBLE:
            return Kind::Number;
        case dom::element_type::STRING:
            return Kind::String;
        case dom::element_type::BOOL:
            return Kind::Bool;
        case dom::element_type::NULL_VALUE:
            break;
        }
        return Kind::Null;
    }
    QString string() const {
        const std::string_view s = e.get_string().value_unsafe();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    // Every number as a double, as Qt reads them (Qt keeps whole numbers as 64-bit integers and converts
    // them the same way).
    double number() const {
        switch (e.type()) {
        case dom::element_type::INT64:
            return double(e.get_int64().value_unsafe());
        case dom::element_type::UINT64:
            return double(e.get_uint64().value_unsafe());
        default:
            return e.get_double().value_unsafe();
        }
    }
    bool boolean() const { return e.get_bool().value_unsafe(); }
    // Rare (a list or map where a text belongs): written the way Qt writes the same value.
    QString compactJson() const {
        const std::string json = simdjson::minify(e);
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
        return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
    }
    template <typename F> void forEachElement(F&& f) const {
        dom::array list;
        if (e.get_array().get(list) != simdjson::SUCCESS)
            return;
        for (dom::element x : list)
            f(SimdValue{x});
    }
};

// One parser and input buffer per thread, kept between replies: a fresh parser costs more than the parse
// itself (allocation and first-touch page faults for its buffers). Every read finishes before it returns,
// so nothing points into them afterwards.
struct ParseState {
    dom::parser parser;
    std::vector<char> buffer;
};

ParseState& parseState() {
    thread_local ParseState state;
    return state;
}

// The reply's top-level members that matter; a later duplicate key wins, as in QJsonDocument.
struct Envelope {
    std::optional<SimdValue> code, msg, time, data;
};

// Whether a number anywhere in `e` came out as a zero double. simdjson reads a number too small for a
// double (1e-400, or a fraction with hundreds of zeros) as 0, where QJsonDocument refuses the whole
// reply. The parsed value cannot tell it from a zero written as such, so both go the QJsonDocument way
// (rare: the usual zeros are whole numbers, which simdjson keeps as integers).
bool holdsZeroDouble(dom::element e) {
    dom::array list;
    dom::object object;
    if (e.get_array().get(list) == simdjson::SUCCESS) {
        for (dom::element x : list)
            if (holdsZeroDouble(x))
                return true;
    } else if (e.get_object().get(object) == simdjson::SUCCESS) {
        for (dom::key_value_pair field : object)
            if (holdsZeroDouble(field.value))
                return true;
    } else if (e.type() == dom::element_type::DOUBLE) {
        return e.get_double().value_unsafe() == 0.0;
    }
    return false;
}

// The reply's root object, or nothing when the fast parser does not take the bytes, the root is not an
// object or a number may have underflowed: such replies are read through QJsonDocument, which also
// gives the error text.
std::optional<dom::object> parseRoot(const QByteArray& bytes) {
    ParseState& state = parseState();
    const char* data = bytes.constData();
    size_t size = size_t(bytes.size());
    // QJsonDocument skips a UTF-8 byte order mark; simdjson does not.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
    }
    // simdjson reads up to SIMDJSON_PADDING bytes past the end.
    if (state.buffer.size() < size + simdjson::SIMDJSON_PADDING)
        state.buffer.resize(size + simdjson::SIMDJSON_PADDING);
    std::memcpy(state.buffer.data(), data, size);
    std::memset(state.buffer.data() + size, 0, simdjson::SIMDJSON_PADDING);
    dom::element root;
    if (state.parser.parse(state.buffer.data(), size, false).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    dom::object object;
    if (root.get_object().get(object) != simdjson::SUCCESS || holdsZeroDouble(root))
        return std::nullopt;
    return object;
}

Envelope envelopeOf(dom::object root) {
    Envelope env;
    for (dom::key_value_pair field : root) {
        const std::string_view key = field.key;
        if (key == "code")
            env.code = SimdValue{field.value};
        else if (key == "msg")
            env.msg = SimdValue{field.value};
        else if (key == "time")
            env.time = SimdValue{field.value};
        else if (key == "data")
            env.data = SimdValue{field.value};
    }
    return env;
}

const SimdValue* ptr(const std::optional<SimdValue>& v) {
    return v ? &*v : nullptr;
}

ReplyEnvelope checkedEnvelope(const Envelope& env) {
    ReplyEnvelope model;
    model.code = reader_rules::envelopeCode(ptr(env.code));
    model.msg = reader_rules::envelopeText(ptr(env.msg), "msg");
    model.time = reader_rules::envelopeText(ptr(env.time), "time");
    return model;
}

QuestionModel readQuestion(dom::element element) {
    dom::object object;
    if (element.get_object().get(object) != simdjson::SUCCESS)
        reader_rules::failNotAQuestion();
    // Collect first (a later duplicate wins), then read in table order like QuestionModel::fromJson.
    std::array<dom::element, reader_rules::kQuestionKeys.size()> found;
    quint32 present = 0;
    for (dom::key_value_pair field : object) {
        const int index = reader_rules::questionKeyIndex(field.key);
        if (index >= 0) {
            found[size_t(index)] = field.value;
            present |= 1u << index;
        }
    }
    QuestionModel q;
    for (size_t i = 0; present >> i; ++i)
        if (present & (1u << i))
            reader_rules::readQuestionField(q, reader_rules::kQuestionKeys[i], SimdValue{found[i]});
    return q;
}

qsizetype appendArray(dom::array list, QuestionList& out) {
    const qsizetype before = out.size();
    reserveFor(out, qsizetype(list.size()));
    for (dom::element item : list)
        out.append(readQuestion(item));
    return out.size() - before;
}

// ---- The same through QJsonDocument, for replies the fast parser does not take ----

qsizetype appendArray(const QJsonArray& list, QuestionList& out) {
    reserveFor(out, list.size());
    for (const QJsonValue& item : list)
        out.append(QuestionModel::fromJson(item));
    return list.size();
}

PageInfo slowPage(const QByteArray& reply, QuestionList& out) {
    const QJsonValue data = ReplyEnvelope::fromBytes(reply).data;
    PageInfo info;
    if (!data.isObject())
        return info;
    info.isObject = true;
    const QJsonObject object = data.toObject();
    const QJsonValue list = object.value(QLatin1String("list"));
    if (list.isArray())
        info.added = appendArray(list.toArray(), out);
    const auto total = object.constFind(QLatin1String("total"));
    if (total != object.constEnd())
        info.total = reader_rules::looseInt(reader_rules::QtRef{total.value()});
    return info;
}

} // namespace

void reserveFor(QuestionList& out, qsizetype more) {
    const qsizetype needed = out.size() + more;
    if (out.capacity() < needed)
        out.reserve(std::max(needed, 2 * out.capacity()));
}

ReplyEnvelope readEnvelope(const QByteArray& reply) {
    const std::optional<dom::object> root = parseRoot(reply);
    if (!root) {
        ReplyEnvelope model = ReplyEnvelope::fromBytes(reply);
        model.data = QJsonValue(QJsonValue::Undefined);
        return model;
    }
    return checkedEnvelope(envelopeOf(*root));
}

PageInfo appendPage(const QByteArray& reply, QuestionList& out) {
    const std::optional<dom::object> root = parseRoot(reply);
    if (!root)
        return slowPage(reply, out);
    const Envelope env = envelopeOf(*root);
    checkedEnvelope(env);
    PageInfo info;
    dom::object data;
    if (!env.data || env.data->e.get_object().get(data) != simdjson::SUCCESS)
        return info;
    info.isObject = true;
    std::optional<SimdValue> list, total;
    for (dom::key_value_pair field : data) {
        if (field.key == "list")
            list = SimdValue{field.value};
        else if (field.key == "total")
            total = SimdValue{field.value};
    }
    dom::array array;
    if (list && list->e.get_array().get(array) == simdjson::SUCCESS)
        info.added = appendArray(array, out);
    if (total)
        info.total = reader_rules::looseInt(*total);
    return info;
}

qsizetype appendList(const QByteArray& reply, QuestionList& out) {
    const std::optional<dom::object> root = parseRoot(reply);
    if (!root) {
        const QJsonValue data = ReplyEnvelope::fromBytes(reply).data;
        return data.isArray() ? appendArray(data.toArray(), out) : 0;
    }
    const Envelope env = envelopeOf(*root);
    checkedEnvelope(env);
    dom::array array;
    if (!env.data || env.data->e.get_array().get(array) != simdjson::SUCCESS)
        return 0;
    return appendArray(array, out);
}

} // namespace question_reply
