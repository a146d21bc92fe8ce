#include "gladwick/commandline.h"

#include <QCommandLineParser>
#include <QFile>

namespace gw {

namespace {

// Options QGuiApplication and QApplication read themselves, by their names
// without dashes; they take "-name value" or "-name=value".
const QStringList qtOptionsWithValue = {
    QStringLiteral("platform"),
    QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),
    QStringLiteral("session"),
    QStringLiteral("style"),
    QStringLiteral("stylesheet"),
    QStringLiteral("display"),
    QStringLiteral("geometry"),
    QStringLiteral("name"),
    QStringLiteral("title"),
    QStringLiteral("visual"),
    QStringLiteral("qmljsdebugger"),
    QStringLiteral("dialogs"),
    QStringLiteral("fontengine"),
};
const QStringList qtFlags = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
    QStringLiteral("dograb"),  QStringLiteral("sync"),        QStringLiteral("qwindowalwaysontop"),
};

} // namespace

QStringList argumentList(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    return arguments;
}

QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList ours;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        QString name = arg;
        if (name.startsWith(QLatin1String("--")))
            name.remove(0, 1);
        if (!name.startsWith(u'-') || name.size() < 2) {
            ours << arg;
            continue;
        }
        name.remove(0, 1);
        const qsizetype equals = name.indexOf(u'=');
        const QString bare = equals < 0 ? name : name.left(equals);
        if (qtOptionsWithValue.contains(bare)) {
            if (equals < 0)
                ++i; // its value
            continue;
        }
        if (qtFlags.contains(name))
            continue;
        ours << arg;
    }
    return ours;
}

GladwickCommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Gladwick's options are added here (parser.addOption), with their handling below.
    const QCommandLineOption importVcard(QStringLiteral("import-vcard"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption yes(QStringLiteral("yes"));
    const QCommandLineOption withoutBackup(QStringLiteral("without-backup"));
    const QCommandLineOption exportIcs(QStringLiteral("export-ics"), QString(), QStringLiteral("FILE"));
    parser.addOptions({importVcard, yes, withoutBackup, exportIcs});

    GladwickCommandLine result;
    if (!parser.parse(QStringList{QStringLiteral("Gladwick")} + withoutQtOptions(arguments))) {
        result.ok = false;
        result.error = parser.errorText();
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.ok = false;
        result.error = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        return result;
    }
    if (parser.isSet(importVcard))
        result.importVcard = parser.value(importVcard);
    if (parser.isSet(exportIcs))
        result.exportIcs = parser.value(exportIcs);
    result.yes = parser.isSet(yes);
    result.withoutBackup = parser.isSet(withoutBackup);
    if (result.importVcard && result.exportIcs) {
        result.ok = false;
        result.error = QStringLiteral("--import-vcard and --export-ics go one at a time");
    } else if ((result.yes || result.withoutBackup) && !result.importVcard) {
        result.ok = false;
        result.error = QStringLiteral("%1 goes with --import-vcard")
                           .arg(result.yes ? QStringLiteral("--yes") : QStringLiteral("--without-backup"));
    } else if ((result.importVcard && result.importVcard->isEmpty()) ||
               (result.exportIcs && result.exportIcs->isEmpty())) {
        result.ok = false;
        result.error = QStringLiteral("the file name is empty");
    }
    return result;
}

} // namespace gw
