#include "desktop/soundplayer.h"

#include "core/files.h"

#include <QFile>

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace gw {

namespace {

// The device always plays stereo float at this rate; SDL converts for the
// hardware, and sounds are converted once when they are loaded.
constexpr int outputRate = 44100;
constexpr int outputChannels = 2;
// A reminder needs no more; longer files are cut here so that a long
// recording cannot take all memory.
constexpr size_t maxSamples = size_t(600) * outputRate * outputChannels;
// Rates outside this range are no sound file we know of, and converting
// from them would take unbounded memory.
constexpr int minRate = 1000;
constexpr int maxRate = 768000;

struct SndFile {
    SNDFILE *file = nullptr;
    ~SndFile()
    {
        if (file)
            sf_close(file);
    }
};

struct AudioStream {
    SDL_AudioStream *stream = nullptr;
    ~AudioStream()
    {
        if (stream)
            SDL_FreeAudioStream(stream);
    }
    // Appends what the stream has converted so far.
    bool drainInto(std::vector<float> &out) const
    {
        const int available = SDL_AudioStreamAvailable(stream);
        const size_t at = out.size();
        out.resize(at + size_t(available) / sizeof(float));
        const int got = SDL_AudioStreamGet(stream, out.data() + at, available);
        if (got < 0)
            return false;
        out.resize(at + size_t(got) / sizeof(float));
        return true;
    }
};

// The whole file as interleaved stereo at the output rate; empty when it
// cannot be read.
std::vector<float> decodeForOutput(const QString &path)
{
    // A regular file only: a pipe would hold the program, a device never end.
    // The descriptor outlives the sound file, which leaves it open.
    const FileDescriptor fd = FileDescriptor::openRegularFile(QFile::encodeName(path).toStdString());
    if (!fd)
        return {};
    SF_INFO info{};
    SndFile sound;
    sound.file = sf_open_fd(fd.get(), SFM_READ, &info, SF_FALSE);
    if (!sound.file || info.channels <= 0 || info.frames <= 0 || info.samplerate < minRate ||
        info.samplerate > maxRate)
        return {};

    AudioStream converter;
    if (info.samplerate != outputRate) {
        converter.stream = SDL_NewAudioStream(AUDIO_F32SYS, outputChannels, info.samplerate, AUDIO_F32SYS,
                                              outputChannels, outputRate);
        if (!converter.stream)
            return {};
    }

    constexpr sf_count_t chunkFrames = 4096;
    const auto channels = size_t(info.channels);
    std::vector<float> chunk(size_t(chunkFrames) * channels);
    std::vector<float> stereo;
    std::vector<float> out;
    while (out.size() < maxSamples) {
        const sf_count_t got = sf_readf_float(sound.file, chunk.data(), chunkFrames);
        if (got <= 0)
            break;
        std::vector<float> &target = converter.stream ? stereo : out;
        if (converter.stream)
            stereo.clear();
        for (sf_count_t frame = 0; frame < got; ++frame) {
            const float *in = chunk.data() + size_t(frame) * channels;
            // Mono goes to both sides; of more channels the first two are kept.
            target.push_back(in[0]);
            target.push_back(channels > 1 ? in[1] : in[0]);
        }
        if (converter.stream &&
            (SDL_AudioStreamPut(converter.stream, stereo.data(), int(stereo.size() * sizeof(float))) != 0 ||
             !converter.drainInto(out)))
            return {};
    }
    if (converter.stream && (SDL_AudioStreamFlush(converter.stream) != 0 || !converter.drainInto(out)))
        return {};
    out.resize(std::min(out.size(), maxSamples) / outputChannels * outputChannels);
    return out;
}

} // namespace

struct SoundPlayer::Impl {
    SDL_AudioDeviceID device = 0;

    // Shared with the audio callback on SDL's thread: only touched while
    // the device is locked (SDL holds that lock around the callback).
    std::vector<float> samples; // interleaved stereo at outputRate
    size_t position = 0;
    bool playing = false;

    static void fill(void *user, Uint8 *stream, int length);
    void lock() const { SDL_LockAudioDevice(device); }
    void unlock() const { SDL_UnlockAudioDevice(device); }
};

void SoundPlayer::Impl::fill(void *user, Uint8 *stream, int length)
{
    auto *self = static_cast<Impl *>(user);
    auto *out = reinterpret_cast<float *>(stream);
    size_t wanted = size_t(length) / sizeof(float);
    if (!self->playing || self->samples.empty()) {
        std::fill_n(out, wanted, 0.0f);
        return;
    }
    // Round and round: the end of the sound is followed by its start.
    while (wanted > 0) {
        const size_t n = std::min(wanted, self->samples.size() - self->position);
        std::memcpy(out, self->samples.data() + self->position, n * sizeof(float));
        out += n;
        wanted -= n;
        self->position = (self->position + n) % self->samples.size();
    }
}

SoundPlayer::SoundPlayer() : d(std::make_unique<Impl>()) {}

SoundPlayer::~SoundPlayer()
{
    if (!d->device)
        return;
    SDL_CloseAudioDevice(d->device); // waits for the callback to finish
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundPlayer::initialise()
{
    if (d->device)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec wanted{};
    wanted.freq = outputRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = outputChannels;
    wanted.samples = 1024;
    wanted.callback = &Impl::fill;
    wanted.userdata = d.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    d->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!d->device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool SoundPlayer::isInitialised() const
{
    return d->device != 0;
}

bool SoundPlayer::load(const QString &path)
{
    stopAndRelease();
    if (!d->device)
        return false;
    std::vector<float> samples = decodeForOutput(path);
    if (samples.empty())
        return false;
    d->lock();
    d->samples.swap(samples);
    d->position = 0;
    d->unlock();
    return true;
}

void SoundPlayer::playLoop()
{
    if (!d->device)
        return;
    d->lock();
    const bool loaded = !d->samples.empty();
    d->playing = loaded;
    d->position = 0;
    d->unlock();
    if (loaded)
        SDL_PauseAudioDevice(d->device, 0);
}

void SoundPlayer::stopAndRelease()
{
    if (!d->device)
        return;
    std::vector<float> released;
    d->lock();
    d->playing = false;
    d->position = 0;
    released.swap(d->samples);
    d->unlock();
    SDL_PauseAudioDevice(d->device, 1);
}

bool SoundPlayer::isPlaying() const
{
    if (!d->device)
        return false;
    d->lock();
    const bool playing = d->playing;
    d->unlock();
    return playing;
}

} // namespace gw
