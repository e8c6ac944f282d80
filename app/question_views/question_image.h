#pragma once
// A picture of a question or a sign, from a path the server gave: a web address, a path on the
// server, a file in the application's cache folder or a Qt resource (see safeMediaUrl; every other
// path is refused). Drawn scaled to fit inside the widget with its proportions kept. While it loads, or
// when its local file does not exist, a light grey box with a crossed-out picture; when it cannot be
// loaded or decoded, or its path is refused, a light grey box with a torn picture.
#include <QCoroTask>
#include <QImage>
#include <QWidget>

class QuestionImage : public QWidget {
    Q_OBJECT
public:
    enum class State {
        placeholder, // loading, or a local file that does not exist
        loaded,
        broken, // refused, failed or not a picture
    };

    explicit QuestionImage(const QString& path = {}, QWidget* parent = nullptr);
    ~QuestionImage() override;

    QString path() const { return _path; }
    // Starts loading the picture of `path` (nothing happens when it is the same path).
    void setPath(const QString& path);
    State state() const { return _state; }
    QImage image() const { return _image; }

signals:
    void stateChanged(QuestionImage::State state);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void startLoading();
    QCoro::Task<void> load(QString path, quint64 generation);
    void setState(State state, const QImage& image = {});

    QString _path;
    State _state = State::placeholder;
    QImage _image;
    quint64 _generation = 0;
};
