#pragma once
// The reminder sound as the pass uses it. The program plays through
// SoundPlayer; tests put a recorder in its place.

#include <QString>
#include <functional>
#include <memory>

namespace gw {

class ReminderSound {
public:
    virtual ~ReminderSound() = default;

    virtual bool initialise() = 0;              // false: no sound output
    virtual bool load(const QString &path) = 0; // false: this reminder stays silent
    virtual void playLoop() = 0;
    virtual void stopAndRelease() = 0;
};

using ReminderSoundFactory = std::function<std::unique_ptr<ReminderSound>()>;

// The system's sound output (SDL2 audio, libsndfile decoding).
std::unique_ptr<ReminderSound> makeSystemSound();

} // namespace gw
