#pragma once
// Plays one recording at a time: question readings and answer skills in practice, and the exam
// screen's recordings. Behind a small interface so screens and tests do not depend on a sound device.
#include <QObject>
#include <QString>
#include <QUrl>

class QAudioOutput;
class QMediaPlayer;

class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioPlayer() override;

    // Starts `source` (a local file or an http(s) address), replacing whatever plays. Returns at once;
    // a source that cannot be played is reported through failed().
    virtual void play(const QUrl& source) = 0;
    // Stops playing; nothing happens when nothing plays.
    virtual void stop() = 0;

    bool isPlaying() const { return _playing; }

    // The start of failed()'s message when the machine has no sound output.
    static inline const QString kNoSoundOutput = QStringLiteral("没有可用的音频输出设备");

signals:
    // A source could not be played (missing file, no sound device, unreadable data, network error).
    // Never emitted from inside play().
    void failed(const QString& message);
    void playingChanged(bool playing);

protected:
    void setPlaying(bool playing);

private:
    bool _playing = false;
};

// The real player over Qt Multimedia. The media player is built on the first play, and only when the
// machine has a sound output: a multimedia back end asked to play without one may bring the process down,
// so without a device play() reports a failure instead.
class MediaAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    explicit MediaAudioPlayer(QObject* parent = nullptr);
    ~MediaAudioPlayer() override;

    void play(const QUrl& source) override;
    void stop() override;

    // Whether the machine offers a sound output now.
    static bool hasSoundOutput();

private:
    void reportFailure(const QString& message);
    bool ensurePlayer();

    QMediaPlayer* _player = nullptr;
    QAudioOutput* _output = nullptr;
    QUrl _source;
};
