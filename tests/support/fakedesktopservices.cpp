#include "fakedesktopservices.h"

#include <QPdfWriter>

namespace testsupport {

void FakeDesktopServices::errorBeep()
{
    ++beeps;
    pendingBeep_ = true;
}

void FakeDesktopServices::message(QWidget *, const QString &title, const QString &text)
{
    messages.append({title, text, pendingBeep_});
    pendingBeep_ = false;
    if (onBox)
        onBox(messages.last());
}

bool FakeDesktopServices::askYesNo(QWidget *, const QString &title, const QString &text)
{
    questions.append({title, text, pendingBeep_});
    pendingBeep_ = false;
    if (onBox)
        onBox(questions.last());
    return yesNoAnswers.isEmpty() ? false : yesNoAnswers.dequeue();
}

std::optional<QColor> FakeDesktopServices::chooseColour(QWidget *, const QColor &initial)
{
    colourRequests.append(initial);
    return colourAnswers.isEmpty() ? std::nullopt : colourAnswers.dequeue();
}

QString FakeDesktopServices::chooseOpenFile(QWidget *, const QString &title, const QString &filters)
{
    fileDialogs.append(title + u'\n' + filters);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString FakeDesktopServices::chooseSaveFile(QWidget *, const QString &title, const QStringList &filters,
                                            const QString &suggestedName)
{
    saveDialogs.append({title, filters, suggestedName});
    return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
}

void FakeDesktopServices::openAddress(const QString &url)
{
    openedAddresses.append(url);
    if (!openSucceeds && openFailed)
        openFailed(url);
}

void FakeDesktopServices::openHelpPage(const QString &file)
{
    openedHelpPages.append(file);
    if (!openSucceeds && openFailed)
        openFailed(file);
}

bool FakeDesktopServices::startProgram(const QString &program, const QStringList &arguments,
                                       const QString &workingFolder)
{
    startedPrograms.append({program, arguments, workingFolder});
    return startSucceeds;
}

gw::PrintOutcome FakeDesktopServices::print(QWidget *, const gw::PrintRequest &request)
{
    printDialogs << request.title;
    pendingBeep_ = false;
    if (printAnswers.isEmpty())
        return gw::PrintOutcome::Cancelled;
    QPdfWriter printer(printAnswers.dequeue());
    request.setUp(printer, printersPaper);
    return request.paint(printer) ? gw::PrintOutcome::Printed : gw::PrintOutcome::Failed;
}

} // namespace testsupport
