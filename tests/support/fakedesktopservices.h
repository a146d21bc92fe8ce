#pragma once
// A scripted desktop: records every call and answers from queues, so tests
// see each beep, box, address and started program.

#include "desktop/desktopservices.h"

#include <QList>
#include <QPageSize>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>

namespace testsupport {

class FakeDesktopServices final : public gw::DesktopServices {
public:
    struct Box {
        QString title;
        QString text;
        bool beepBefore = false; // an error beep came right before this box
        bool operator==(const Box &) const = default;
    };
    struct SaveDialog {
        QString title;
        QStringList filters;
        QString suggestedName;
        bool operator==(const SaveDialog &) const = default;
    };
    struct Started {
        QString program;
        QStringList arguments;
        QString workingFolder;
    };

    // Answers, taken in order; when a queue is empty: No, cancel, empty path.
    QQueue<bool> yesNoAnswers;
    QQueue<std::optional<QColor>> colourAnswers;
    QQueue<QString> fileAnswers;
    QQueue<QString> saveAnswers;
    bool startSucceeds = true;
    bool openSucceeds = true; // false: every address and page fails to open
    // A print goes to the PDF file at the front (as to a printer whose own
    // paper is printersPaper); none queued: the dialog is cancelled.
    QQueue<QString> printAnswers;
    QPageSize printersPaper = QPageSize(QPageSize::A4);
    // Runs when a box or question is shown, e.g. to look at the files then.
    std::function<void(const Box &)> onBox;

    int beeps = 0;
    QList<Box> messages;  // OK boxes
    QList<Box> questions; // Yes/No boxes
    QList<QColor> colourRequests;
    QStringList fileDialogs; // "title\nfilters" of each file dialog
    QList<SaveDialog> saveDialogs;
    QStringList openedAddresses;
    QStringList openedHelpPages;
    QList<Started> startedPrograms;
    QStringList printDialogs; // the title of each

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
    gw::PrintOutcome print(QWidget *parent, const gw::PrintRequest &request) override;

private:
    bool pendingBeep_ = false;
};

} // namespace testsupport
