#pragma once
// What the sound player shares with its module (soundoutput.cpp): the
// functions the module gives, all called on one thread. Plain C++: the
// module links no Qt.

namespace gw::soundoutput {

struct Functions {
    void *(*open)(); // the output started; null when it cannot be
    void (*close)(void *output);
    // The whole file decoded, replacing the sound before; false when it
    // cannot be, leaving the output silent.
    bool (*load)(void *output, int fd);
    void (*playLoop)(void *output);
    void (*stopAndRelease)(void *output);
    bool (*isPlaying)(void *output);
};

// The module's export: const Functions *gladwick_sound_output_1().
using Entry = const Functions *(*)();
inline constexpr char entryName[] = "gladwick_sound_output_1";

} // namespace gw::soundoutput
