#include "desktop/soundplayer.h"

#include "core/files.h"
#include "desktop/programmodule.h"
#include "desktop/soundoutput.h"

#include <QFile>

namespace gw {

namespace {

// Opened when a player is first started.
ModuleFunction &soundModule()
{
    static ModuleFunction module(soundModuleName, soundoutput::entryName, "Reminders sound no tune");
    return module;
}

const soundoutput::Functions *soundFunctions()
{
    const auto entry = reinterpret_cast<soundoutput::Entry>(soundModule().get());
    return entry ? entry() : nullptr;
}

} // namespace

void setSoundModule(const QString &path)
{
    soundModule().setPath(path);
}

struct SoundPlayer::Impl {
    const soundoutput::Functions *functions = nullptr;
    void *output = nullptr; // the module's, while started
};

SoundPlayer::SoundPlayer() : d(std::make_unique<Impl>()) {}

SoundPlayer::~SoundPlayer()
{
    if (d->output)
        d->functions->close(d->output);
}

bool SoundPlayer::initialise()
{
    if (d->output)
        return true;
    d->functions = soundFunctions();
    if (d->functions)
        d->output = d->functions->open();
    return d->output != nullptr;
}

bool SoundPlayer::isInitialised() const
{
    return d->output != nullptr;
}

bool SoundPlayer::load(const QString &path)
{
    stopAndRelease();
    if (!d->output)
        return false;
    // A regular file only: a pipe would hold the program, a device never end.
    const FileDescriptor fd = FileDescriptor::openRegularFile(QFile::encodeName(path).toStdString());
    return fd && d->functions->load(d->output, fd.get());
}

void SoundPlayer::playLoop()
{
    if (d->output)
        d->functions->playLoop(d->output);
}

void SoundPlayer::stopAndRelease()
{
    if (d->output)
        d->functions->stopAndRelease(d->output);
}

bool SoundPlayer::isPlaying() const
{
    return d->output && d->functions->isPlaying(d->output);
}

} // namespace gw
