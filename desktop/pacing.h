#pragma once
// Pauses that belong to the programs' behaviour (Reminder's waits). Tests
// turn them off.

namespace gw {

struct Pacing {
    bool enabled = true;

    // Waits ms milliseconds while windows keep repainting.
    void pause(int ms) const;
};

} // namespace gw
