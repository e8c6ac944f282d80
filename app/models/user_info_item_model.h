#pragma once
// The signed-in user as the server's "userInfo" map gives it.
#include <QJsonObject>
#include <QString>
#include <optional>

struct UserInfoItemModel {
    std::optional<int> id;
    std::optional<QString> username;
    std::optional<QString> nickname;
    std::optional<QString> mobile;
    std::optional<QString> avatar;

    static UserInfoItemModel fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};
