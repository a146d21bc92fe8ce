#pragma once
// Small helpers shared by the tests: byte-exact file access and the project's
// folders. Every test runs with a private HOME (run-test.sh), never the user's.

#include <QString>
#include <QByteArray>

namespace testsupport {

QString sourceDir();   // the source tree
QString stageDir();    // the staged installation folder of this build

QByteArray readBytes(const QString &path);  // empty when missing
bool writeBytes(const QString &path, const QByteArray &bytes);  // creates parent folders

} // namespace testsupport
