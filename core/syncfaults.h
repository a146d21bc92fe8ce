#pragma once
// The address-book sync's kinds of failure, numbered as gladwick-sync reports
// them to Gladwick (the numbers pass between the programs, so they never
// change), and their words in the user's language.

#include "core/language.h"
#include "core/profile.h"

#include <string>

namespace gw {

enum class SyncFault : int {
    None = 0,
    Unreachable = 1,
    Timeout = 2,
    TlsUntrusted = 3,
    InsecureRefused = 4,
    Unauthorized = 5,
    Forbidden = 6,
    NotFound = 7,
    PreconditionFailed = 8,
    TokenInvalid = 9,
    TooLarge = 10,
    Rejected = 11,
    BadResponse = 12,
    HttpStatus = 13,
    LocalFile = 14,
    NoPassword = 15,  // none kept and none given: the window asks for it
    Busy = 16,        // another sync of the profile holds its lock
    OtherOrigin = 17, // a redirect or href to another server: its address is the detail
    TooSlow = 18,     // an answer begun but not finished in time
    NoBookHere = 19,  // set-up: nothing at the address given
    // The sync state cannot be read: the sync window offers to start over.
    StateUnreadable = 20,
};

// The language chosen in the settings, for messages without a window; the
// English texts compiled in when the settings or the file cannot be read.
LanguageTable chosenLanguage(const std::string &settingsFile, const DataLayout &data);

// The host (and port) of a server address, as the messages name it.
std::string serverShown(const std::string &url);

// One sentence for the fault, naming the server and, where it helps, the HTTP
// status or the other server (the detail); empty for a number that is no
// fault (the caller shows its detail).
std::string describeSyncFault(const LanguageTable &language, int fault, const std::string &server,
                              int httpStatus, const std::string &detail = {});

} // namespace gw
