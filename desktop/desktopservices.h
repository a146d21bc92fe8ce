#pragma once
// The only way program code reaches the user's desktop outside its own
// windows. Tests use FakeDesktopServices, which records every call.

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPageSize;
class QPagedPaintDevice;
class QWidget;

namespace gw {

enum class PrintOutcome { Printed, Cancelled, Failed };

struct PrintRequest {
    QString title; // the print dialog's and the print job's
    // Sets the pages up for a printer whose own paper is printersPaper
    // (invalid when there is no printer); the dialog may change them after.
    std::function<void(QPagedPaintDevice &printer, const QPageSize &printersPaper)> setUp;
    // Paints every page on the chosen printer; false when it could not.
    std::function<bool(QPagedPaintDevice &printer)> paint;
};

class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    virtual void errorBeep() = 0;
    virtual void message(QWidget *parent, const QString &title, const QString &text) = 0; // OK box
    virtual bool askYesNo(QWidget *parent, const QString &title, const QString &text) = 0;
    // Nothing when cancelled.
    virtual std::optional<QColor> chooseColour(QWidget *parent, const QColor &initial) = 0;
    // filters: "label|pattern|label|pattern…" as the programs give them; empty when cancelled.
    virtual QString chooseOpenFile(QWidget *parent, const QString &title, const QString &filters) = 0;
    // filters in Qt's form ("iCalendar (*.ics)"), the first preselected; suggestedName a file
    // name (placed in the documents folder) or a path. Empty when cancelled.
    virtual QString chooseSaveFile(QWidget *parent, const QString &title, const QStringList &filters,
                                   const QString &suggestedName) = 0;
    // Hands a web address to the desktop through xdg-open, never a shell. A local
    // file (a file: address or a path) is not opened: the installed user guide
    // is the one local page handed to the desktop, through openHelpPage.
    // When nothing opens the address, openFailed is called with it.
    virtual void openAddress(const QString &url) = 0;
    virtual void openHelpPage(const QString &file) = 0;
    // Starts a program detached, with an argument list; false when it cannot start.
    virtual bool startProgram(const QString &program, const QStringList &arguments,
                              const QString &workingFolder) = 0;
    // Qt's print dialog; on OK the pages go to the printer chosen there.
    virtual PrintOutcome print(QWidget *parent, const PrintRequest &request) = 0;

    // Set by a program once its texts are loaded; may run after the call that
    // opened the address has returned.
    std::function<void(const QString &address)> openFailed;
};

} // namespace gw
