#pragma once
// Gladwick's own options, parsed with QCommandLineParser before any
// QApplication exists. Qt's own options (-session, -platform, -style,
// -display, …) are no business of this table: they stay in argv for
// QApplication, so session restore keeps working.

#include <QString>
#include <QStringList>

#include "gladwick/printlayout.h"
#include <optional>

namespace gw {

struct GladwickCommandLine {
    bool ok = true;
    QString error; // one line, when not ok
    // Options of later commands go here, each with its entry in the table in
    // commandline.cpp and in the gladwick command's table (cli/options.h).
    std::optional<QString> importVcard;         // --import-vcard FILE
    bool yes = false;                           // --yes: import without asking
    bool withoutBackup = false;                 // --without-backup: import when no backup can be made
    std::optional<QString> exportIcs;           // --export-ics FILE
    std::optional<QString> exportVcard;         // --export-vcard FILE
    std::optional<QString> exportCsv;           // --export-csv FILE
    std::optional<QString> printPdf;            // --print-pdf FILE
    PrintLayout layout = PrintLayout::Calendar; // --layout=calendar|list, with --print-pdf
};

// The arguments after the program's name, as the system gave them.
QStringList argumentList(int argc, char **argv);
// Qt's own options and their values taken out.
QStringList withoutQtOptions(const QStringList &arguments);
GladwickCommandLine parseCommandLine(const QStringList &arguments);

} // namespace gw
