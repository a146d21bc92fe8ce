#include "programidentity.h"

#include <QGuiApplication>
#include <QIcon>

namespace gw::platform {

const char *desktopFileName(Program program)
{
    switch (program) {
    case Program::Reminder:
        return "org.corvane.Gladwick.Reminder";
    case Program::Checker:
        return "org.corvane.Gladwick.Revscout";
    case Program::Gladwick:
        break;
    }
    return "org.corvane.Gladwick";
}

void setProgramIdentity(Program program)
{
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopFileName(program)));
    // Files, not pixmaps: nothing is decoded until the first window asks for
    // its icon. Two sizes serve docks at scale 1 and 2.
    QIcon icon;
    icon.addFile(QStringLiteral(":/identity/48/gladwick.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/identity/128/gladwick.png"), QSize(128, 128));
    QGuiApplication::setWindowIcon(icon);
}

} // namespace gw::platform
