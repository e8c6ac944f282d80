/*
 * Turns a caught error into text for the learner or for the log. The overloads taking a
 * std::exception_ptr rethrow it to learn its type, then hand a std::exception to the overload
 * taking a reference, which picks out HttpException by dynamic_cast and falls back on what() for
 * other types. A null pointer, or something thrown that is not a std::exception, ends in a fixed
 * answer after the try block.
 */
#include "services/http_exception.h"

HttpException::HttpException(int code, QString message) : errCode(code), errMsg(std::move(message)) {
    // The text is encoded once here because what() is noexcept and returns a pointer into _what,
    // which lives as long as the exception.
    _what = toString().toUtf8();
}

HttpException HttpException::unreachable(QString message) {
    HttpException e(-1, std::move(message));
    e.serverUnreachable = true;
    return e;
}

QString HttpException::toString() const {
    return QStringLiteral("HttpException{errCode: ") + QString::number(errCode) +
           QStringLiteral(", errMsg: ") + errMsg + QLatin1Char('}');
}

QString errorTextOf(const std::exception& error) {
    if (const auto* http = dynamic_cast<const HttpException*>(&error))
        return http->errMsg;
    return QString::fromUtf8(error.what());
}

QString errorTextOf(std::exception_ptr error) {
    try {
        // std::rethrow_exception must not be given a null pointer, so a null one skips the throw
        // and reaches the fallback below.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorTextOf(e);
    } catch (...) {
    }
    //% "未知错误"
    return qtTrId("net_unknown_error");
}

QString serverUnreachableText() {
    //% "无法连接题库服务器，请检查网络"
    return qtTrId("net_server_unreachable");
}

QString loadFailureText(const std::exception& error) {
    if (const auto* http = dynamic_cast<const HttpException*>(&error); http && http->serverUnreachable)
        return serverUnreachableText();
    //% "题目加载失败：%1"
    return qtTrId("net_load_failed").arg(errorTextOf(error));
}

bool isServerUnreachable(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const HttpException& e) {
        return e.serverUnreachable;
    } catch (...) {
    }
    return false;
}

QString loadFailureText(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return loadFailureText(e);
    } catch (...) {
    }
    return qtTrId("net_load_failed").arg(qtTrId("net_unknown_error"));
}

QString errorDetailOf(const std::exception& error) {
    if (const auto* http = dynamic_cast<const HttpException*>(&error))
        return http->toString();
    return QString::fromUtf8(error.what());
}

QString errorDetailOf(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorDetailOf(e);
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}
