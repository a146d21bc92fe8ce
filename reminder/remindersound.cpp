#include "reminder/remindersound.h"

#include "desktop/soundplayer.h"

namespace gw {

namespace {

class SystemSound final : public ReminderSound {
public:
    bool initialise() override { return player_.initialise(); }
    bool load(const QString &path) override { return player_.load(path); }
    void playLoop() override { player_.playLoop(); }
    void stopAndRelease() override { player_.stopAndRelease(); }

private:
    SoundPlayer player_;
};

} // namespace

std::unique_ptr<ReminderSound> makeSystemSound()
{
    return std::make_unique<SystemSound>();
}

} // namespace gw
