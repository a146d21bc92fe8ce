#pragma once
// The only way program code reaches the user's desktop outside its own
// windows. Tests use FakeDesktopServices, which records every call.

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace gw {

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
    // Hands an address to the desktop (never through a shell); the result says nothing.
    virtual void openAddress(const QString &url) = 0;
    // Starts a program detached, with an argument list; false when it cannot start.
    virtual bool startProgram(const QString &program, const QStringList &arguments,
                              const QString &workingFolder) = 0;
};

} // namespace gw
