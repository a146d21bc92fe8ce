#include "core/files.h"
#include "core/syncfaults.h"
#include "core/xdgfolders.h"
#include "desktop/endsignals.h"
#include "desktop/fontwarmup.h"
#include "desktop/qtdesktopservices.h"
#include "desktop/singleinstance.h"
#include "desktop/startuptrace.h"
#include "desktop/userfolders.h"
#include "gladwick/app.h"
#include "gladwick/commandline.h"
#include "gladwick/contactcommands.h"
#include "gladwick/mainfonts.h"
#include "gladwick/syncwindow.h"
#include "platform/displaycheck.h"
#include "platform/programidentity.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <ext/stdio_sync_filebuf.h>
#include <istream>
#include <memory>
#include <ostream>
#include <unistd.h>
#include <vector>

namespace {

// `--sync` belongs to the gladwick-sync program beside the data, so that
// Gladwick's window never loads what the address-book sync needs. While a
// Gladwick window runs, that instance syncs instead and reports here.
int runSync(int argc, char *argv[], const QStringList &arguments)
{
    QCoreApplication application(argc, argv);
    const bool setup = arguments.contains(QStringLiteral("--setup"));
    if (!setup && gw::SingleInstance::isRunning()) {
        const QByteArray command = arguments.contains(QStringLiteral("--allow-mass-removal"))
                                       ? QByteArrayLiteral("sync allow-mass-removal")
                                       : QByteArrayLiteral("sync");
        const auto answer = gw::SingleInstance::send(command, 15 * 60 * 1000);
        int exitCode = 1;
        const gw::ProfileLayout profile = gw::resolveProfile(std::string());
        const gw::LanguageTable language = gw::chosenLanguage(
            profile.settingsFile(),
            gw::DataLayout{gw::pathBytes(QCoreApplication::applicationDirPath() + "/data")});
        const QString line =
            answer ? gw::commandLineSummary(gw::parseSyncReport(*answer, 1), language,
                                            gw::AppConfig::ofProfile(profile).syncUrl(), &exitCode)
                   : QStringLiteral("the running Gladwick did not answer");
        std::fprintf(exitCode == 0 ? stdout : stderr, exitCode == 0 ? "%s\n" : "gladwick: %s\n",
                     qUtf8Printable(line));
        return exitCode;
    }
    const QByteArray program =
        QFile::encodeName(QCoreApplication::applicationDirPath() + "/data/gladwick-sync");
    std::vector<QByteArray> kept;
    for (const QString &argument : arguments)
        kept.push_back(QFile::encodeName(argument));
    std::vector<char *> list{const_cast<char *>(program.constData())};
    for (QByteArray &argument : kept)
        list.push_back(argument.data());
    list.push_back(nullptr);
    ::execv(program.constData(), list.data());
    std::fprintf(stderr, "gladwick: cannot start %s\n", program.constData());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Checked before Qt's options are taken out: Qt reads "--sync" as its X11 "-sync".
    gw::startupStep("main");
    const QStringList arguments = gw::argumentList(argc, argv);
    if (arguments.contains(QStringLiteral("--sync")))
        return runSync(argc, argv, arguments);
    gw::failWritesPastFileSizeLimit();
    const gw::GladwickCommandLine commandLine = gw::parseCommandLine(gw::argumentList(argc, argv));
    if (!commandLine.ok) {
        QString error = commandLine.error;
        if (!error.endsWith(u'.'))
            error += u'.';
        std::fprintf(stderr, "gladwick: %s See gladwick --help.\n", qUtf8Printable(error));
        return 1;
    }
    // Commands that need no display run here, before the check below.
    const std::optional<QString> &listFile = commandLine.exportVcard ? commandLine.exportVcard
                                             : commandLine.exportCsv ? commandLine.exportCsv
                                                                     : commandLine.printPdf;
    if (commandLine.importVcard || commandLine.exportIcs || listFile) {
        // The printed pages need Qt's fonts, which come with a GUI
        // application: one on the offscreen platform, which needs no display.
        gw::platform::ProgramArguments offscreen(argc, argv, {"-platform", "offscreen"});
        std::unique_ptr<QCoreApplication> application;
        if (commandLine.printPdf)
            application = std::make_unique<QGuiApplication>(offscreen.argc(), offscreen.argv());
        else
            application = std::make_unique<QCoreApplication>(argc, argv);
        gw::ContactCommand command;
        command.programFolder = gw::pathBytes(QCoreApplication::applicationDirPath()) + "/";
        command.file = commandLine.importVcard ? *commandLine.importVcard
                       : commandLine.exportIcs ? *commandLine.exportIcs
                                               : *listFile;
        command.yes = commandLine.yes;
        command.withoutBackup = commandLine.withoutBackup;
        command.layout = commandLine.layout;
        // Streams of their own over the standard files: <iostream>'s would be
        // set up at every start, windows included, for these commands.
        __gnu_cxx::stdio_sync_filebuf<char> inBuffer(stdin);
        __gnu_cxx::stdio_sync_filebuf<char> outBuffer(stdout);
        __gnu_cxx::stdio_sync_filebuf<char> errBuffer(stderr);
        std::istream in(&inBuffer);
        std::ostream out(&outBuffer);
        std::ostream err(&errBuffer);
        command.in = &in;
        command.out = &out;
        command.err = &err;
        if (commandLine.importVcard)
            return gw::runImportCommand(command);
        if (commandLine.exportIcs)
            return gw::runExportCommand(command);
        return gw::runListCommand(command, commandLine.exportVcard ? gw::ListCommand::ExportVcard
                                           : commandLine.exportCsv ? gw::ListCommand::ExportCsv
                                                                   : gw::ListCommand::PrintPdf);
    }

    const gw::platform::DisplayChoice display =
        gw::platform::chooseDisplay(std::vector<std::string>(argv + 1, argv + argc), gw::processEnvironment(),
                                    gw::platform::systemDisplayProbes());
    if (!display.usable) {
        std::fprintf(stderr, "%s\n", gw::platform::noDisplayLine("Gladwick", display).c_str());
        return 1;
    }
    gw::platform::ProgramArguments qtArguments(argc, argv, display.extraArguments);
    gw::FontConfigWarmUp fontConfig({gw::mainFontFace});
    QApplication application(qtArguments.argc(), qtArguments.argv());
    gw::platform::setProgramIdentity(gw::platform::Program::Gladwick);
    fontConfig.wait();
    QApplication::setQuitOnLastWindowClosed(false);
    gw::startupStep("QApplication");
    // Until the main loop runs, these signals end the program without writing.
    gw::EndSignals endSignals({SIGTERM, SIGHUP, SIGINT});

    // One Gladwick per session: a second start brings the first to the front.
    gw::SingleInstance instance;
    if (instance.claim() == gw::SingleInstance::Claim::Running) {
        gw::SingleInstance::send("raise", 1500);
        return 0;
    }

    gw::startupStep("single instance");
    // Relative data names resolve against the installation folder.
    const QString folder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(folder);

    gw::QtDesktopServices desktop;
    gw::GladwickOptions options;
    options.programFolder = gw::pathBytes(folder) + "/";
    options.desktop = &desktop;
    options.instance = instance.holdsLock() ? &instance : nullptr;
    options.watchSystemBus = true;
    gw::GladwickApp app(std::move(options));
    QObject::connect(&endSignals, &gw::EndSignals::received, &app, &gw::GladwickApp::endBySignal);
    return app.run();
}
