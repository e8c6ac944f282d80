#pragma once
// Who is signed in, as far as the request layer knows: the API token sent with every request, and
// the signal that the server no longer accepts it. Owned by Net; the app root listens to
// unauthorized() and shows the login page.
#include <QObject>
#include <QString>

class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(QObject* parent = nullptr) : QObject(parent) {}

    QString token() const { return _token; }
    bool hasToken() const { return !_token.isEmpty(); }
    void setToken(const QString& token) { _token = token; }
    void clear() { _token.clear(); }

    // The server (or a request made without a token) said nobody is signed in: forget the token
    // and tell whoever shows the screens.
    void expire() {
        _token.clear();
        emit unauthorized();
    }

signals:
    void unauthorized();

private:
    QString _token;
};
