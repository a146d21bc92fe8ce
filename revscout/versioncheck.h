#pragma once
// The check itself: fetch the published version file, compare, fetch the
// change list. It runs on the calling thread and reports through CheckReporter.

#include "checkerdata.h"
#include "checkertext.h"
#include "httpfetch.h"

#include <chrono>
#include <functional>

namespace gw::revscout {

// The pauses between the check's steps; tests set them to zero.
struct Pacing {
    std::chrono::milliseconds interactiveStep{250};
    std::chrono::milliseconds automaticStep{150};

    static Pacing none() { return {std::chrono::milliseconds(0), std::chrono::milliseconds(0)}; }
};

// Everything one run of the checker holds, from start to end.
struct CheckerSession {
    CheckerMode mode = CheckerMode::Interactive;
    std::string languageName = "English";
    CheckerLanguage language;
    LocalVersion local;
    PublishedVersion published;
    ChangeList changes;
    Pacing pacing;
    FetchOptions fetch;
    // How a fetched file is read; tests plant a failing read here.
    std::function<Loaded<std::string>(const std::filesystem::path &)> readFetched =
        [](const std::filesystem::path &path) { return readFileBytes(path); };

    bool automatic() const { return mode == CheckerMode::Automatic; }
    bool hasChangeList() const { return published[published::changeListAddress] != noChangeList; }
    const std::string &text(CheckerText t) const { return language[lineOf(t)]; }
};

// Why a check ended without a newer version.
enum StopCode : int {
    stopNetwork = 0,         // the network layer cannot be initialised
    stopVersionFetch = 1,    // the published version file cannot be fetched
    stopVersionRead = 2,     // the fetched version file cannot be opened
    stopVersionInvalid = 3,  // not a number from 1 to 999 in at most 3 characters
    stopUpToDate = 4,        // the installed version is not older
    stopChangeListFetch = 5, // the change list cannot be fetched
    stopChangeListRead = 6,  // the fetched change list cannot be opened
};

// Receives the check's progress. The default does nothing, which is what
// automatic mode wants before any window exists.
class CheckReporter {
public:
    virtual ~CheckReporter() = default;
    virtual void showStep(int phase, int percent);
    virtual void showStop(int code);
};

// 250 ms between steps in interactive mode, 150 ms in automatic mode, as paced.
std::chrono::milliseconds stepPauseDuration(const CheckerSession &session);
void stepPause(const CheckerSession &session);

// True when a newer version was found; its record (and change list, when it
// has one) is then in the session.
bool runCheck(CheckerSession &session, CheckReporter &reporter);

} // namespace gw::revscout
