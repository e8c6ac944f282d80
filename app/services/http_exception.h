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

// The text of a caught error as a learner reads it after a fixed message ("加载数据失败: " …): the
// server's or the transport's own message for a request error, the reader's message otherwise.
QString errorTextOf(const std::exception& error);
QString errorTextOf(std::exception_ptr error); // "未知错误" for anything that is not a std::exception

// The text of a caught error for the log: a request error with its code (toString()), the reader's message
// otherwise.
QString errorDetailOf(const std::exception& error);
QString errorDetailOf(std::exception_ptr error); // "unknown error" for anything that is not a std::exception
