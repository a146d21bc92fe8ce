#pragma once
#include "desktop/desktopservices.h"

#include <QUrl>

namespace gw {

// The real desktop: QMessageBox, QColorDialog, QFileDialog, xdg-open, QProcess.
class QtDesktopServices final : public DesktopServices {
public:
    void errorBeep() override;
    void message(QWidget *parent, const QString &title, const QString &text) override;
    bool askYesNo(QWidget *parent, const QString &title, const QString &text) override;
    std::optional<QColor> chooseColour(QWidget *parent, const QColor &initial) override;
    QString chooseOpenFile(QWidget *parent, const QString &title, const QString &filters) override;
    QString chooseSaveFile(QWidget *parent, const QString &title, const QStringList &filters,
                           const QString &suggestedName) override;
    void openAddress(const QString &url) override;
    void openHelpPage(const QString &file) override;
    bool startProgram(const QString &program, const QStringList &arguments,
                      const QString &workingFolder) override;
    // Qt Print Support is a module (printModuleName), opened on the first print.
    PrintOutcome print(QWidget *parent, const PrintRequest &request) override;

private:
    void runOpener(const QUrl &url, const QString &shown);
};

// The print dialog's module and its export: Qt Print Support and the CUPS
// plugin stay out of every start.
inline constexpr char printModuleName[] = "gladwick-print.so";
inline constexpr char printFunctionName[] = "gladwick_print_1";
using PrintFunction = PrintOutcome (*)(QWidget *parent, const PrintRequest &request);
// Another module path (empty: the program folder's); for tests.
void setPrintModule(const QString &path);

// The address as the desktop gets it: "www.example.org/x" as typed into a
// profile link means the web page, as the Windows shell takes it, not a file.
QUrl addressToUrl(const QString &address);

// "label|pattern;pattern|…" as the programs give their filters, in the form
// QFileDialog reads: "label (pattern pattern);;…". The dialog is opened with
// HideNameFilterDetails, so that only the label shows.
QString toQtFileFilters(const QString &filters);

} // namespace gw
