#pragma once
// An audio player for tests of the screens that play recordings: remembers what it was asked to play and
// how often it was stopped, and fails on request. The real player needs a sound device this machine
// may not have.
#include "services/audio_player.h"

#include <QList>
#include <QUrl>

class RecordingAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    using AudioPlayer::AudioPlayer;

    void play(const QUrl& source) override {
        played.append(source);
        setPlaying(true);
    }
    void stop() override {
        ++stops;
        setPlaying(false);
    }
    // What a real player reports when a source cannot be played.
    void fail(const QString& message) {
        setPlaying(false);
        emit failed(message);
    }

    QList<QUrl> played;
    int stops = 0;
};
