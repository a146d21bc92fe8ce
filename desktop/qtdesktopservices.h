#pragma once
#include "desktop/desktopservices.h"

namespace gw {

// The real desktop: QMessageBox, QColorDialog, QFileDialog, xdg-open, QProcess.
class QtDesktopServices final : public DesktopServices {
public:
    void errorBeep() override;
    void message(QWidget *parent, const QString &title, const QString &text) override;
    bool askYesNo(QWidget *parent, const QString &title, const QString &text) override;
    std::optional<QColor> chooseColour(QWidget *parent, const QColor &initial) override;
    QString chooseOpenFile(QWidget *parent, const QString &title, const QString &filters) override;
    void openAddress(const QString &url) override;
    bool startProgram(const QString &program, const QStringList &arguments,
                      const QString &workingFolder) override;
};

// "label|pattern;pattern|…" as the programs give their filters, in the form
// QFileDialog reads: "label (pattern pattern);;…".
QString toQtFileFilters(const QString &filters);

} // namespace gw
