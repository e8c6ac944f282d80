#pragma once
// The request layer's one error type: a numeric code and a message. -1 = transport or decoding
// failure, 401 = not signed in, otherwise an HTTP status or the envelope's code.
#include <QHash>
#include <QString>
#include <exception>

class HttpException : public std::exception {
public:
    HttpException(int code, QString message);

    int errCode;
    QString errMsg;

    // "HttpException{errCode: <code>, errMsg: <message>}"
    QString toString() const;
    const char* what() const noexcept override { return _what.constData(); }

    bool operator==(const HttpException& other) const {
        return errCode == other.errCode && errMsg == other.errMsg;
    }

private:
    QByteArray _what;
};

inline size_t qHash(const HttpException& e, size_t seed = 0) {
    return qHash(e.errCode, seed) ^ qHash(e.errMsg, seed);
}
