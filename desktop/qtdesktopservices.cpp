#include "desktop/qtdesktopservices.h"

#include "desktop/programmodule.h"
#include "desktop/userfolders.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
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

namespace {

// A Yes/No question is answered by one of its two buttons only: Escape and the
// window's close box would pick "No" unasked, a choice some questions offer once.
class QuestionBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Cancel))
            return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

} // namespace

bool QtDesktopServices::askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    QuestionBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("question"));
    box.button(QMessageBox::Yes)->setObjectName(QStringLiteral("yesButton"));
    box.button(QMessageBox::No)->setObjectName(QStringLiteral("noButton"));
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
    // The labels show as given; the patterns Qt reads are appended and hidden.
    return QFileDialog::getOpenFileName(parent, title, QString(), toQtFileFilters(filters), nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString QtDesktopServices::chooseSaveFile(QWidget *parent, const QString &title, const QStringList &filters,
                                          const QString &suggestedName)
{
    const QString start =
        QDir::isAbsolutePath(suggestedName) ? suggestedName : QDir(documentsFolder()).filePath(suggestedName);
    return QFileDialog::getSaveFileName(parent, title, start, filters.join(QStringLiteral(";;")));
}

void QtDesktopServices::openAddress(const QString &address)
{
    const QUrl url = addressToUrl(address);
    if (!url.isValid() || url.isLocalFile() || url.scheme().isEmpty()) {
        if (openFailed)
            openFailed(address.trimmed());
        return;
    }
    runOpener(url, address.trimmed());
}

void QtDesktopServices::openHelpPage(const QString &file)
{
    const QUrl url = QUrl::fromLocalFile(file);
    runOpener(url, url.toString());
}

// QDesktopServices::openUrl reports success when nothing opened; xdg-open's
// exit status tells. It is not waited for: with some browsers it runs until
// the browser closes, and it outlives the program when that ends first.
void QtDesktopServices::runOpener(const QUrl &url, const QString &shown)
{
    auto *opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({url.toString(QUrl::FullyEncoded)});
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto failed = [report = openFailed, shown] {
        if (report)
            report(shown);
    };
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, failed](int code, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if (status != QProcess::NormalExit || code != 0)
                             failed();
                     });
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         opener->deleteLater();
                         failed();
                     });
    opener->start();
}

bool QtDesktopServices::startProgram(const QString &program, const QStringList &arguments,
                                     const QString &workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

namespace {

ModuleFunction &printModule()
{
    static ModuleFunction module(printModuleName, printFunctionName, "Nothing can be printed");
    return module;
}

} // namespace

PrintOutcome QtDesktopServices::print(QWidget *parent, const PrintRequest &request)
{
    const auto print = reinterpret_cast<PrintFunction>(printModule().get());
    return print ? print(parent, request) : PrintOutcome::Failed;
}

void setPrintModule(const QString &path)
{
    printModule().setPath(path);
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
