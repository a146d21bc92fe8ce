#include "desktop/qtdesktopservices.h"
#include "desktop/userfolders.h"
#include "reminder/reminderprogram.h"

#include <QApplication>
#include <QFile>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The windows of dismissed reminders stay open and the run ends by itself.
    QApplication::setQuitOnLastWindowClosed(false);

    gw::QtDesktopServices desktop;
    gw::ReminderSetup setup;
    setup.desktop = &desktop;
    setup.settingsPath = QFile::encodeName(gw::settingsFilePath()).toStdString();
    setup.listPath =
        QFile::encodeName(gw::listFolder(gw::documentsFolder()) + QStringLiteral("/list.txt")).toStdString();
    gw::ReminderProgram program(std::move(setup));
    return program.run();
}
