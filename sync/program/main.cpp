// gladwick-sync: one address-book sync without a window, started by
// `gladwick --sync` (see synccommand.h).
#include "sync/synccommand.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString error;
    const auto command = gw::sync::parseSyncCommand(app.arguments().mid(1), &error);
    if (!command) {
        err << "gladwick: " << error << Qt::endl;
        return 1;
    }
    const auto readStdin = [] {
        QTextStream in(stdin);
        return in.readLine(4096);
    };
    const gw::sync::SyncCommandIo io{&out, &err, &gw::sync::askPasswordOnTerminal, readStdin};
    return gw::sync::runSyncCommand(*command, io);
}
