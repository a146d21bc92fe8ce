#include "desktop/qtdesktopservices.h"

#include "desktop/userfolders.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace gw {

void QtDesktopServices::errorBeep()
{
    QApplication::beep();
}

void QtDesktopServices::message(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDesktopServices::askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QColor> QtDesktopServices::chooseColour(QWidget *parent, const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

QString QtDesktopServices::chooseOpenFile(QWidget *parent, const QString &title, const QString &filters)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), toQtFileFilters(filters));
}

QString QtDesktopServices::chooseSaveFile(QWidget *parent, const QString &title, const QStringList &filters,
                                          const QString &suggestedName)
{
    const QString start =
        QDir::isAbsolutePath(suggestedName) ? suggestedName : QDir(documentsFolder()).filePath(suggestedName);
    return QFileDialog::getSaveFileName(parent, title, start, filters.join(QStringLiteral(";;")));
}

void QtDesktopServices::openAddress(const QString &url)
{
    QDesktopServices::openUrl(addressToUrl(url));
}

bool QtDesktopServices::startProgram(const QString &program, const QStringList &arguments,
                                     const QString &workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

QUrl addressToUrl(const QString &address)
{
    return QUrl::fromUserInput(address.trimmed());
}

QString toQtFileFilters(const QString &filters)
{
    const QStringList parts = filters.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(u';', u' ');
        out << parts.at(i) + QStringLiteral(" (") + patterns + u')';
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace gw
