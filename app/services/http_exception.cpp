#include "services/http_exception.h"

HttpException::HttpException(int code, QString message) : errCode(code), errMsg(std::move(message)) {
    _what = toString().toUtf8();
}

QString HttpException::toString() const {
    return QStringLiteral("HttpException{errCode: ") + QString::number(errCode) +
           QStringLiteral(", errMsg: ") + errMsg + QLatin1Char('}');
}
