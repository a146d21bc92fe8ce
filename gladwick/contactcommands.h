#pragma once
// gladwick --import-vcard FILE [--yes], --export-ics FILE, --export-vcard
// FILE, --export-csv FILE and --print-pdf FILE: the import, the exports and
// the printed calendar without a window, for a terminal or a script.

#include "gladwick/printlayout.h"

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
    bool withoutBackup = false;                 // import even when no backup can be written first
    PrintLayout layout = PrintLayout::Calendar; // --print-pdf
};

// Exit codes: 0 done (or declined), 1 failed with one line on err.
int runImportCommand(const ContactCommand &command);
int runExportCommand(const ContactCommand &command);

enum class ListCommand { ExportVcard, ExportCsv, PrintPdf };
// --print-pdf needs a QGuiApplication (the fonts), the others none.
int runListCommand(const ContactCommand &command, ListCommand kind);

} // namespace gw
