#pragma once
// gladwick --import-vcard FILE [--yes] and gladwick --export-ics FILE: the
// import and export without a window, for a terminal or a script.

#include <QString>
#include <iosfwd>
#include <string>

namespace gw {

struct ContactCommand {
    std::string programFolder; // the installation folder, ending in "/"
    QString file;
    bool yes = false; // import without asking
    std::istream *in = nullptr;
    std::ostream *out = nullptr;
    std::ostream *err = nullptr;
    bool withoutBackup = false; // import even when no backup can be written first
};

// Exit codes: 0 done (or declined), 1 failed with one line on err.
int runImportCommand(const ContactCommand &command);
int runExportCommand(const ContactCommand &command);

} // namespace gw
