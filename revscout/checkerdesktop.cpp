#include "checkerdesktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>

namespace gw::revscout {

void QtCheckerDesktop::message(const QString &title, const QString &text)
{
    QApplication::beep();
    QMessageBox::critical(nullptr, title, text);
}

void QtCheckerDesktop::openAddress(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

QUrl webAddress(std::string_view address)
{
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())).trimmed(),
                   QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    return url;
}

void openWebAddress(CheckerDesktop &desktop, std::string_view address)
{
    const QUrl url = webAddress(address);
    if (!url.isEmpty())
        desktop.openAddress(url);
}

} // namespace gw::revscout
