// Which display the programs use, decided before Qt starts: X where both X
// and Wayland run, Wayland where only it runs, a clear line where neither
// does. All three programs use this one check.
#include "platform/displaycheck.h"

#include <QTest>

#include <map>

class TestDisplayCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choice_data();
    void choice();
    void argumentsForQt();
};

void TestDisplayCheck::choice_data()
{
    // Environment "NAME=value" pairs; the fake X server answers ":0", the fake
    // compositor "/run/user/1000/wayland-0".
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("line");

    const QString runtime = "XDG_RUNTIME_DIR=/run/user/1000";
    QTest::newRow("X only") << QStringList{"DISPLAY=:0"} << QStringList{} << true << QStringList{} << "";
    QTest::newRow("Wayland with XWayland: X")
        << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", runtime} << QStringList{} << true
        << QStringList{"-platform", "xcb"} << "";
    QTest::newRow("Wayland with XWayland, compositor not reached: still X")
        << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-5", runtime} << QStringList{} << true
        << QStringList{"-platform", "xcb"} << "";
    QTest::newRow("Wayland, X display gone")
        << QStringList{"DISPLAY=:1", "WAYLAND_DISPLAY=wayland-0", runtime} << QStringList{} << true
        << QStringList{"-platform", "wayland"} << "";
    QTest::newRow("Wayland only") << QStringList{"WAYLAND_DISPLAY=wayland-0", runtime} << QStringList{}
                                  << true << QStringList{"-platform", "wayland"} << "";
    QTest::newRow("Wayland socket by its path")
        << QStringList{"WAYLAND_DISPLAY=/run/user/1000/wayland-0"} << QStringList{} << true
        << QStringList{"-platform", "wayland"} << "";
    QTest::newRow("the user's QT_QPA_PLATFORM stands")
        << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", runtime, "QT_QPA_PLATFORM=wayland"}
        << QStringList{} << true << QStringList{} << "";
    QTest::newRow("the user's -platform stands")
        << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", runtime}
        << QStringList{"-platform", "wayland"} << true << QStringList{} << "";
    QTest::newRow("the user's --platform=… stands")
        << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", runtime}
        << QStringList{"--platform=wayland"} << true << QStringList{} << "";
    QTest::newRow("offscreen needs no display")
        << QStringList{"QT_QPA_PLATFORM=offscreen"} << QStringList{} << true << QStringList{} << "";
    QTest::newRow("nothing set") << QStringList{} << QStringList{} << false << QStringList{}
                                 << "Gladwick needs a graphical desktop: no display could be opened "
                                    "(DISPLAY is not set).";
    QTest::newRow("empty values") << QStringList{"DISPLAY=", "WAYLAND_DISPLAY="} << QStringList{} << false
                                  << QStringList{}
                                  << "Gladwick needs a graphical desktop: no display could be opened "
                                     "(DISPLAY is not set).";
    QTest::newRow("X display unreachable")
        << QStringList{"DISPLAY=:7"} << QStringList{} << false << QStringList{}
        << "Gladwick needs a graphical desktop: no display could be opened "
           "(the X display \":7\" could not be opened).";
    QTest::newRow("both unreachable")
        << QStringList{"DISPLAY=:7", "WAYLAND_DISPLAY=wayland-5", runtime} << QStringList{} << false
        << QStringList{}
        << "Gladwick needs a graphical desktop: no display could be opened (the X "
           "display \":7\" could not be opened, and the Wayland display "
           "\"wayland-5\" could not be reached).";
    QTest::newRow("xcb chosen without X")
        << QStringList{"QT_QPA_PLATFORM=xcb"} << QStringList{} << false << QStringList{}
        << "Gladwick needs a graphical desktop: no display could be opened "
           "(DISPLAY is not set).";
}

void TestDisplayCheck::choice()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(bool, usable);
    QFETCH(QStringList, extra);
    QFETCH(QString, line);

    std::map<std::string, std::string> env;
    for (const QString &pair : environment)
        env[pair.section(u'=', 0, 0).toStdString()] = pair.section(u'=', 1).toStdString();
    const auto lookup = [&env](const char *name) -> const char * {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    };
    std::vector<std::string> args;
    for (const QString &a : arguments)
        args.push_back(a.toStdString());
    const auto openX = [](const std::string &display) { return display == ":0"; };
    const auto reachWayland = [](const std::string &socket) { return socket == "/run/user/1000/wayland-0"; };

    const gw::platform::DisplayChoice choice =
        gw::platform::chooseDisplay(args, lookup, {openX, reachWayland});
    QCOMPARE(choice.usable, usable);
    QStringList got;
    for (const std::string &a : choice.extraArguments)
        got << QString::fromStdString(a);
    QCOMPARE(got, extra);
    if (!usable)
        QCOMPARE(QString::fromStdString(gw::platform::noDisplayLine("Gladwick", choice)), line);
}

void TestDisplayCheck::argumentsForQt()
{
    char program[] = "Gladwick";
    char session[] = "-session";
    char key[] = "1a2b";
    char *argv[] = {program, session, key, nullptr};
    gw::platform::ProgramArguments arguments(3, argv, {"-platform", "xcb"});
    QCOMPARE(arguments.argc(), 5);
    QCOMPARE(QByteArray(arguments.argv()[0]), QByteArray("Gladwick"));
    QCOMPARE(QByteArray(arguments.argv()[2]), QByteArray("1a2b"));
    QCOMPARE(QByteArray(arguments.argv()[3]), QByteArray("-platform"));
    QCOMPARE(QByteArray(arguments.argv()[4]), QByteArray("xcb"));
    QCOMPARE(arguments.argv()[5], nullptr);
}

QTEST_APPLESS_MAIN(TestDisplayCheck)
#include "test_displaycheck.moc"
