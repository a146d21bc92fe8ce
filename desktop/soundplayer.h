#pragma once
// The reminder sound: a whole WAV, Ogg Vorbis or FLAC file decoded into
// memory (libsndfile) and played in a loop through SDL2 audio. Both live in
// a module (soundModuleName) opened when a player is first started, so that
// a start without sound maps none of the audio libraries; without the module
// a player cannot be started, as without a sound device.

#include <QString>
#include <memory>

namespace gw {

// The sound module is looked for in the program folder (see
// programModulePath), unless a path is set here; the next start opens it anew.
inline constexpr char soundModuleName[] = "gladwick-sound.so";
void setSoundModule(const QString &path);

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
