#pragma once
// The reminder sound: a whole WAV, Ogg Vorbis or FLAC file decoded into
// memory (libsndfile) and played in a loop through SDL2 audio.

#include <QString>
#include <memory>

namespace gw {

class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer &) = delete;
    SoundPlayer &operator=(const SoundPlayer &) = delete;

    // Starts the sound output; false when it cannot be started.
    bool initialise();
    bool isInitialised() const;

    // Decodes the whole file; false (and silent) when it cannot be loaded.
    bool load(const QString &path);
    void playLoop();
    // Stops playing and releases the loaded sound.
    void stopAndRelease();
    bool isPlaying() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace gw
