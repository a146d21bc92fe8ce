#pragma once
// Small helpers shared by the tests: byte-exact file access and the project's
// folders. Every test runs with a private HOME (run-test.sh), never the user's.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

QString sourceDir(); // the source tree
QString stageDir();  // the staged installation folder of this build

QByteArray readBytes(const QString &path);                     // empty when missing
bool writeBytes(const QString &path, const QByteArray &bytes); // creates parent folders

// A path of a program module (desktop/programmodule.h) that cannot be opened,
// in folder: kind "missing" names no file, "text" a file that is no module.
QString unusableModule(const QString &folder, const QString &kind);

// Runs a tool; its standard output, or nothing when it fails or times out.
QByteArray runTool(const QString &program, const QStringList &arguments, int timeoutMs = 20000);

// The id of the first visible X window whose name matches the pattern (an
// extended regular expression), polling until it shows; empty after timeoutMs,
// or as soon as the program that should show it (when given) has ended.
QString waitForWindow(const QString &namePattern, int timeoutMs = 30000, const QProcess *program = nullptr);

// Opens the first menu of a main window with a click and chooses its item
// (1 = the first) with the keyboard, as a user would.
void chooseFirstMenuItem(const QString &window, int item);

// A profile in home as a user who has seen Gladwick before has it: the shipped
// settings with no first-start question, no version check, the window at
// 40,40, and a list of one entry, Ada Lovelace.
bool writeKnownUserProfile(const QString &home);
// The same with Ada's birthday today and the stage's data folder in the
// settings, so that the staged Reminder shows her at once.
bool writeDueTodayProfile(const QString &home);

// This process's environment for a program of the stage living in home
// (HOME, XDG_CONFIG_HOME) on the test's own display.
QProcessEnvironment homeEnvironment(const QString &home);
// env with libfaketime preloaded (package faketime), the clock starting at
// FAKETIME's value (e.g. "@2024-06-15 10:00:00") and running on; the
// monotonic clock stays real. False when libfaketime is missing.
bool addFakeTime(QProcessEnvironment &env, const QString &start);
// The staged Gladwick started in home, its output on the test's.
void startGladwick(QProcess &gladwick, const QString &home);

// The whole X screen as renders/NAME.png in the build folder, to look at.
void saveScreen(const QString &name);

} // namespace testsupport
