// The update check's reading of the server's answer: the envelope, then its data turned into an
// UpgradeInfo as UpgradeService::check does. Any JSON the server may send must read without undefined
// behaviour (sizes beyond the 64-bit range, odd types for the flags and texts).
#include "models/reply_envelope.h"
#include "services/upgrade_service.h"

#include <QJsonObject>

#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ReplyEnvelope envelope;
    try {
        envelope = ReplyEnvelope::fromBytes(reply);
    } catch (const std::runtime_error&) {
        return 0; // the check fails and is logged
    }
    const QString local = QStringLiteral("1.20.0");
    const QVariantMap map =
        envelope.data.isObject() ? envelope.data.toObject().toVariantMap() : QVariantMap();
    const UpgradeInfo info = map.isEmpty() ? UpgradeInfo::none(local) : UpgradeInfo::fromMap(map, local);
    (void)info.versionText();
    return 0;
}
