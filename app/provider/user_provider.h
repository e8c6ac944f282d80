#pragma once
// The signed-in user and every account operation: login, registration, session restore at start,
// logout and the remembered login. Sets and clears the request layer's session token.
#include "models/user_info_item_model.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <optional>

struct RememberedLogin {
    bool remember = true;
    QString account;
    QString password;
};

class UserProvider : public QObject {
    Q_OBJECT
public:
    explicit UserProvider(QObject* parent = nullptr);
    ~UserProvider() override;

    const std::optional<UserInfoItemModel>& userInfo() const { return _userInfo; }
    QString errorMessage() const { return _errorMessage; }

    QCoro::Task<bool> login(QString account, QString password, bool remember);
    QCoro::Task<bool> registerAccount(QString account, QString password, QString confirmPassword);
    QCoro::Task<bool> restore();
    QCoro::Task<void> logout();

    QCoro::Task<void> saveRememberedLogin(QString account, QString password, bool remember);
    QCoro::Task<RememberedLogin> loadRememberedLogin();

    // Maps a failure to the text shown on the login screen.
    static QString errorText(const std::exception* error);
    // A message of the server in the learner's language (unknown messages pass unchanged).
    static QString serverMessageText(const QString& message);

signals:
    // Emitted whenever the user or the error message changes ("notify").
    void changed();

private:
    QCoro::Task<bool> signIn(QString path, QVariantMap fields, QString account, QString password,
                             bool remember, QString invalidAnswerText);
    // Sets the session; stores the token (protected) only when `keep`.
    QCoro::Task<void> saveSession(QString token, QJsonValue userInfo, bool keep);
    void setErrorMessage(const QString& text);

    std::optional<UserInfoItemModel> _userInfo;
    QString _errorMessage;
};
