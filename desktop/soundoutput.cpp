// The sound output of Reminder: a whole WAV, Ogg Vorbis or FLAC file decoded
// into memory (libsndfile) and played in a loop through SDL2 audio. A module
// that SoundPlayer opens when a reminder first wants sound, so that a start
// without one maps none of the audio libraries; one export,
// gladwick_sound_output_1.
#include "desktop/soundoutput.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace gw::soundoutput {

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
// cannot be read. The descriptor outlives the sound file, which leaves it open.
std::vector<float> decodeForOutput(int fd)
{
    SF_INFO info{};
    SndFile sound;
    sound.file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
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

struct Output {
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

void Output::fill(void *user, Uint8 *stream, int length)
{
    auto *self = static_cast<Output *>(user);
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

void *open()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    auto *output = new Output;
    SDL_AudioSpec wanted{};
    wanted.freq = outputRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = outputChannels;
    wanted.samples = 1024;
    wanted.callback = &Output::fill;
    wanted.userdata = output;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    output->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!output->device) {
        delete output;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return output;
}

void close(void *handle)
{
    auto *output = static_cast<Output *>(handle);
    SDL_CloseAudioDevice(output->device); // waits for the callback to finish
    delete output;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool load(void *handle, int fd)
{
    auto *output = static_cast<Output *>(handle);
    std::vector<float> samples = decodeForOutput(fd);
    if (samples.empty())
        return false;
    output->lock();
    output->samples.swap(samples);
    output->position = 0;
    output->unlock();
    return true;
}

void playLoop(void *handle)
{
    auto *output = static_cast<Output *>(handle);
    output->lock();
    const bool loaded = !output->samples.empty();
    output->playing = loaded;
    output->position = 0;
    output->unlock();
    if (loaded)
        SDL_PauseAudioDevice(output->device, 0);
}

void stopAndRelease(void *handle)
{
    auto *output = static_cast<Output *>(handle);
    std::vector<float> released;
    output->lock();
    output->playing = false;
    output->position = 0;
    released.swap(output->samples);
    output->unlock();
    SDL_PauseAudioDevice(output->device, 1);
}

bool isPlaying(void *handle)
{
    auto *output = static_cast<Output *>(handle);
    output->lock();
    const bool playing = output->playing;
    output->unlock();
    return playing;
}

constexpr Functions functions{open, close, load, playLoop, stopAndRelease, isPlaying};

} // namespace

} // namespace gw::soundoutput

extern "C" __attribute__((visibility("default"))) const gw::soundoutput::Functions *gladwick_sound_output_1()
{
    return &gw::soundoutput::functions;
}
