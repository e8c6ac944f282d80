#pragma once
// The request layer's one error type: a numeric code and a message. -1 = transport or decoding
// failure, 401 = not signed in, otherwise an HTTP status or the envelope's code.
#include <QHash>
#include <QString>
#include <exception>

class HttpException : public std::exception {
public:
    HttpException(int code, QString message);
    // A request that never reached the server or got no answer from it (refused, no route, timed out):
    // code -1 with the transport's text, marked serverUnreachable.
    static HttpException unreachable(QString message);

    int errCode;
    QString errMsg;
    // No answer came from the server at all, as opposed to an answer that was an error.
    bool serverUnreachable = false;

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

// What a learner is told when questions could not be loaded: "无法连接题库服务器，请检查网络" when the
// server could not be reached, else "题目加载失败：" and the server's (or the reader's) message.
QString loadFailureText(const std::exception& error);
// Whether the error is a request that got no answer from the server.
bool isServerUnreachable(std::exception_ptr error);
QString loadFailureText(std::exception_ptr error);
inline constexpr const char* kServerUnreachableText = "无法连接题库服务器，请检查网络";
// That text in the learner's language (kServerUnreachableText in Chinese).
QString serverUnreachableText();
inline constexpr const char* kLoadFailedPrefix = "题目加载失败：";

// The text of a caught error for the log: a request error with its code (toString()), the reader's message
// otherwise.
QString errorDetailOf(const std::exception& error);
QString errorDetailOf(std::exception_ptr error); // "unknown error" for anything that is not a std::exception
