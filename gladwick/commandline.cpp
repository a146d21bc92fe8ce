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
    const QCommandLineOption exportVcard(QStringLiteral("export-vcard"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption exportCsv(QStringLiteral("export-csv"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption printPdf(QStringLiteral("print-pdf"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption layout(QStringLiteral("layout"), QString(), QStringLiteral("LAYOUT"));
    parser.addOptions({importVcard, yes, withoutBackup, exportIcs, exportVcard, exportCsv, printPdf, layout});

    GladwickCommandLine result;
    const auto fail = [&result](const QString &error) {
        result.ok = false;
        result.error = error;
        return result;
    };
    if (!parser.parse(QStringList{QStringLiteral("Gladwick")} + withoutQtOptions(arguments)))
        return fail(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));

    // The commands that take a file, one at a time.
    const std::pair<const QCommandLineOption *, std::optional<QString> *> commands[] = {
        {&importVcard, &result.importVcard}, {&exportIcs, &result.exportIcs},
        {&exportVcard, &result.exportVcard}, {&exportCsv, &result.exportCsv},
        {&printPdf, &result.printPdf},
    };
    QStringList given;
    for (const auto &[option, value] : commands) {
        if (!parser.isSet(*option))
            continue;
        *value = parser.value(*option);
        given << QStringLiteral("--") + option->names().first();
        if ((*value)->isEmpty())
            return fail(QStringLiteral("the file name is empty"));
    }
    if (given.size() > 1)
        return fail(QStringLiteral("%1 and %2 go one at a time").arg(given[0], given[1]));
    result.yes = parser.isSet(yes);
    result.withoutBackup = parser.isSet(withoutBackup);
    if ((result.yes || result.withoutBackup) && !result.importVcard)
        return fail(QStringLiteral("%1 goes with --import-vcard")
                        .arg(result.yes ? QStringLiteral("--yes") : QStringLiteral("--without-backup")));
    if (parser.isSet(layout)) {
        const QString value = parser.value(layout);
        if (!result.printPdf)
            return fail(QStringLiteral("--layout goes with --print-pdf"));
        if (value == u"list")
            result.layout = PrintLayout::List;
        else if (value != u"calendar")
            return fail(QStringLiteral("--layout takes calendar or list, not \"%1\"").arg(value));
    }
    return result;
}

} // namespace gw
