#pragma once
// The picture of a traffic sign, fetched from the web address the server gave (through the shared
// picture loader and its disk cache) and drawn to fit its box. A sign without an address, or with one
// that is not an http(s) address, shows a grey traffic light; a picture that cannot be loaded shows
// what its owner chose (a traffic light in the grid, a broken picture in the detail dialog).
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

class SignPicture : public QWidget {
    Q_OBJECT
public:
    enum class State { empty, loading, loaded, failed };
    enum class FailureMark { trafficLight, brokenPicture };

    explicit SignPicture(FailureMark failureMark, QWidget* parent = nullptr);

    // Shows the picture at `address` (loads it; a new address replaces a load still running).
    void setAddress(const QString& address);
    QString address() const { return _address; }
    State state() const { return _state; }
    // Loaded, failed or empty: nothing more will change until the address does.
    bool isSettled() const { return _state != State::loading; }
    const QImage& image() const { return _image; }

signals:
    // The picture arrived, or it will not.
    void settled();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void finish(State state, QImage image);

    FailureMark _failureMark;
    QString _address;
    State _state = State::empty;
    QImage _image;
    // The picture scaled to the widget once, so that a repaint only copies it.
    QPixmap _scaled;
    int _generation = 0;
};
