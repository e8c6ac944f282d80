// Windows: the current user's data protection (DPAPI), never showing a prompt. The key is the user's
// own, so a value copied from another account or machine does not decode. Link with crypt32.
#include "platform/secret_store.h"

#include <QByteArray>
#include <QStringDecoder>

#include <windows.h>

#include <dpapi.h>

namespace {

struct LocalBlob {
    DATA_BLOB blob{0, nullptr};
    ~LocalBlob() {
        if (blob.pbData) {
            SecureZeroMemory(blob.pbData, blob.cbData);
            LocalFree(blob.pbData);
        }
    }
};

} // namespace

QCoro::Task<QString> SecretStore::protect(const QString& plain) {
    QByteArray bytes = plain.toUtf8();
    DATA_BLOB in{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data())};
    LocalBlob out;
    const BOOL ok =
        CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob);
    SecureZeroMemory(bytes.data(), static_cast<SIZE_T>(bytes.size()));
    if (!ok)
        co_return QString();
    const QByteArray sealed(reinterpret_cast<const char*>(out.blob.pbData),
                            static_cast<qsizetype>(out.blob.cbData));
    co_return QString::fromLatin1(sealed.toBase64());
}

QCoro::Task<std::optional<QString>> SecretStore::unprotect(const QString& base64) {
    if (base64.isEmpty())
        co_return std::nullopt;
    for (QChar c : base64)
        if (c.unicode() > 0x7f)
            co_return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        co_return std::nullopt;
    QByteArray sealed = *decoded;
    DATA_BLOB in{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(sealed.data())};
    LocalBlob out;
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob))
        co_return std::nullopt;
    QByteArray plain(reinterpret_cast<const char*>(out.blob.pbData), static_cast<qsizetype>(out.blob.cbData));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(plain);
    SecureZeroMemory(plain.data(), static_cast<SIZE_T>(plain.size()));
    if (utf8.hasError())
        co_return std::nullopt;
    co_return text;
}

// The key belongs to the Windows account; there is nothing to redirect or forget.
void SecretStore::setKeyFileForTest(const QString&) {}
void SecretStore::setKeychainTimeoutForTest(std::chrono::milliseconds) {}
void SecretStore::forgetKeyForTest() {}
QString SecretStore::keySourceForTest() {
    return QStringLiteral("dpapi");
}
