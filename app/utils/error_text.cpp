/*
 * Rethrows the stored exception to choose its text by type; a null pointer or a non-standard
 * exception gives the fixed text.
 */
#include "utils/error_text.h"

#include "services/http_exception.h"

QString errorTextOf(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const HttpException& e) {
        return e.errMsg;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("未知错误");
}
