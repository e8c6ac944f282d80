/*
 * Keeps two sets of question ids in memory and answers HTTP requests about them through an
 * HttpFixture. Reads return one of the sets, and both posting paths go through flip(), so a later
 * read shows the change. The request handlers and the methods that touch the sets or delays take
 * the same mutex, which lets a test change them while requests are being answered. Request counts
 * come from the fixture's own record.
 */
#pragma once
// The server side of the wrong book and the collection, in process: reads answer the current members, a
// post to cuoti / like flips one id, as the question-bank server does. Reads and flips can be slowed down.
#include "http_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <mutex>

class StudyListServer {
public:
    // The handlers capture `this`, so the object must stay where it is; its mutex member already
    // rules out copying and moving.
    StudyListServer() {
        _http.on("/api/index/flutterQuestions", [this](const RecordedRequest& r) {
            std::lock_guard lock(_mutex);
            // A mode other than "cuoti", or none, reads the collection.
            const QSet<int>& ids = r.form.value("mode") == "cuoti" ? _wrong : _collection;
            QJsonArray list;
            // QSet has no defined order, so tests should not expect the ids in a particular
            // sequence.
            for (int id : ids)
                list.append(QJsonObject{{"id", id}});
            FixtureReply reply = HttpFixture::envelope(
                1, QJsonDocument(QJsonObject{{"list", list}, {"total", int(ids.size())}}).toJson());
            reply.delayMs = _readDelayMs;
            return reply;
        });
        _http.on("/api/index/cuoti", [this](const RecordedRequest& r) { return flip(_wrong, r); });
        _http.on("/api/index/like", [this](const RecordedRequest& r) { return flip(_collection, r); });
    }

    QString baseUrl() const { return _http.baseUrl(); }
    void setLists(const QSet<int>& wrong, const QSet<int>& collection) {
        std::lock_guard lock(_mutex);
        _wrong = wrong;
        _collection = collection;
    }
    void setWrong(const QSet<int>& wrong) {
        std::lock_guard lock(_mutex);
        _wrong = wrong;
    }
    // Also sets the flip delay back to 0; use setDelays() to keep both.
    void setReadDelay(int ms) { setDelays(ms, 0); }
    void setDelays(int readMs, int flipMs) {
        std::lock_guard lock(_mutex);
        _readDelayMs = readMs;
        _flipDelayMs = flipMs;
    }
    QSet<int> wrong() const {
        std::lock_guard lock(_mutex);
        return _wrong;
    }
    QSet<int> collection() const {
        std::lock_guard lock(_mutex);
        return _collection;
    }
    // Requests to one path.
    int count(const QString& path) const {
        int n = 0;
        for (const RecordedRequest& r : _http.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    int total() const { return int(_http.requests().size()); }
    const HttpFixture& http() const { return _http; }
    HttpFixture& http() { return _http; }

private:
    FixtureReply flip(QSet<int>& ids, const RecordedRequest& r) {
        std::lock_guard lock(_mutex);
        const int id = r.form.value("id").toInt();
        // remove() returns true if the id was in the set, and then it is no longer a member. With
        // 7 in the set, the first post removes it and answers state 0, and a second inserts it
        // again and answers state 1.
        const bool member = !ids.remove(id);
        if (member)
            ids.insert(id);
        // Where the flip landed, as the question-bank server says it.
        FixtureReply reply = HttpFixture::envelope(1, QByteArray("{\"id\":") + QByteArray::number(id) +
                                                          ",\"state\":" + (member ? "1" : "0") + "}");
        reply.delayMs = _flipDelayMs;
        return reply;
    }

    HttpFixture _http;
    mutable std::mutex _mutex;
    QSet<int> _wrong;
    QSet<int> _collection;
    int _readDelayMs = 0;
    int _flipDelayMs = 0;
};
