/*
 * Converts the signed-in user between a JSON object and a struct of optional fields. Reading goes
 * field by field through the loose readers. Writing keeps all five keys and gives a field without
 * a value as JSON null, so the object has the same keys for every user.
 */
#include "models/user_info_item_model.h"

#include "models/json_read.h"

using namespace json_read;

UserInfoItemModel UserInfoItemModel::fromJson(const QJsonObject& json) {
    UserInfoItemModel m;
    m.id = looseInt(json, "id");
    m.username = looseText(json, "username");
    m.nickname = looseText(json, "nickname");
    m.mobile = looseText(json, "mobile");
    m.avatar = looseText(json, "avatar");
    return m;
}

QJsonObject UserInfoItemModel::toJson() const {
    auto text = [](const std::optional<QString>& s) { return s ? QJsonValue(*s) : QJsonValue(); };
    return QJsonObject{{QStringLiteral("id"), id ? QJsonValue(*id) : QJsonValue()},
                       {QStringLiteral("username"), text(username)},
                       {QStringLiteral("nickname"), text(nickname)},
                       {QStringLiteral("mobile"), text(mobile)},
                       {QStringLiteral("avatar"), text(avatar)}};
}
