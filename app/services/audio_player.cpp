#include "services/audio_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>

AudioPlayer::~AudioPlayer() = default;

void AudioPlayer::setPlaying(bool playing) {
    if (_playing == playing)
        return;
    _playing = playing;
    emit playingChanged(_playing);
}

MediaAudioPlayer::MediaAudioPlayer(QObject* parent) : AudioPlayer(parent) {}

MediaAudioPlayer::~MediaAudioPlayer() {
    if (_player)
        _player->stop();
}

bool MediaAudioPlayer::ensurePlayer() {
    // Asked at every play: a device unplugged since the last one counts too.
    if (!hasSoundOutput())
        return false;
    if (_player)
        return true;
    _output = new QAudioOutput(this);
    _player = new QMediaPlayer(this);
    _player->setAudioOutput(_output);
    connect(_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        setPlaying(false);
        emit failed(text + QLatin1Char(' ') + _source.toDisplayString());
    });
    connect(_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) { setPlaying(state == QMediaPlayer::PlayingState); });
    return true;
}

bool MediaAudioPlayer::hasSoundOutput() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

void MediaAudioPlayer::play(const QUrl& source) {
    stop();
    _source = source;
    if (!source.isValid() || source.isEmpty()) {
        reportFailure(QStringLiteral("无效的音频地址"));
        return;
    }
    if (source.isLocalFile() && !QFileInfo(source.toLocalFile()).isFile()) {
        reportFailure(QStringLiteral("找不到音频文件 ") + source.toLocalFile());
        return;
    }
    if (!ensurePlayer()) {
        reportFailure(kNoSoundOutput + QLatin1Char(' ') + source.toDisplayString());
        return;
    }
    // The output follows the device the system uses now, not the one it used at the first play.
    _output->setDevice(QMediaDevices::defaultAudioOutput());
    _player->setSource(source);
    _player->play();
}

void MediaAudioPlayer::stop() {
    if (_player)
        _player->stop();
    setPlaying(false);
}

void MediaAudioPlayer::reportFailure(const QString& message) {
    // Reported from the event loop, so a caller never sees failed() inside its own play() call.
    QMetaObject::invokeMethod(
        this, [this, message] { emit failed(message); }, Qt::QueuedConnection);
}
