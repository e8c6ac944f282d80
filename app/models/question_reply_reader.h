#pragma once
// Reads question lists straight from a server reply's bytes: one simdjson pass over the reply, the
// envelope checked by ReplyEnvelope's rules and every question read by QuestionModel's rules (the same
// code, see reader_rules.h), without building a QJsonDocument first. A 2,000-question page reads in
// about half the time QJsonDocument alone needs to parse it.
//
// Bytes the fast parser refuses (Qt also tolerates a few things outside strict JSON, numbers beyond
// 64 bits and lone UTF-16 surrogates), replies that are not a JSON object and replies holding a
// fractional number that reads as zero (it may have been too small for a double, which Qt refuses) are
// read through QJsonDocument instead, so records and error texts are the same as on the QJsonValue path.
#include "models/question_model.h"
#include "models/reply_envelope.h"

#include <QByteArray>
#include <optional>

namespace question_reply {

// The reply's envelope ("data" is left undefined). Throws std::runtime_error like ReplyEnvelope::fromBytes.
ReplyEnvelope readEnvelope(const QByteArray& reply);

struct PageInfo {
    bool isObject = false;    // the envelope's data is an object
    qsizetype added = 0;      // questions appended from its "list"
    std::optional<int> total; // its "total", read loosely as an integer
};

// The envelope's data as a page {"list": [...], "total": n}: the questions of "list" (when it is a list)
// are appended to `out`. The envelope is checked for shape, not for its code. Throws std::runtime_error
// for malformed JSON, a broken envelope or a question that does not read (naming the key).
PageInfo appendPage(const QByteArray& reply, QuestionList& out);

// The envelope's data as a list of questions, appended to `out` (nothing when data is not a list).
// Returns how many were appended. Throws like appendPage.
qsizetype appendList(const QByteArray& reply, QuestionList& out);

// Room for `more` questions, growing geometrically: pages arrive one after another, and an exact
// reserve per page would move the whole list every time.
void reserveFor(QuestionList& out, qsizetype more);

} // namespace question_reply
