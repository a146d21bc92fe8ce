#include "aboutwindow.h"

#include "checkerdesktop.h"
#include "checkerwindow.h"
#include "platform/centring.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace gw::revscout {

QString makerWebsite()
{
    return QStringLiteral(REVSCOUT_WEBSITE);
}

QString makerLines()
{
    return QStringLiteral(REVSCOUT_AUTHOR "\nEmail: " REVSCOUT_SUPPORT_EMAIL "\nWebsite: ") + makerWebsite();
}

AboutWindow::AboutWindow(const CheckerFonts &fonts, CheckerDesktop &desktop, bool topmost)
    : QDialog(nullptr), desktop_(desktop)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    setWindowFlags(flags);
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(QStringLiteral("INFORMATION"));
    setFont(fonts.gui);
    setFixedSize(280, 246);
    platform::centreOnScreen(this);

    QLabel *heading = makeColouredLabel(this, "aboutHeading", QStringLiteral("INFORMATION:"), {0, 5, 280, 30},
                                        QColor(100, 160, 255), Qt::black);
    heading->setFont(fonts.aboutHeading);
    heading->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("aboutPanel"));
    panel->setGeometry(5, 35, 270, 176);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    const QColor captionBack(51, 51, 51);
    const QColor textBack(153, 153, 153);
    makeColouredLabel(this, "aboutCaption", QStringLiteral("About:"), {10, 45, 260, 18}, Qt::white,
                      captionBack)
        ->setFont(fonts.productName);
    makeColouredLabel(this, "makerCaption", QStringLiteral("Idea and development:"), {10, 136, 260, 18},
                      Qt::white, captionBack)
        ->setFont(fonts.productName);
    makeColouredLabel(
        this, "aboutText",
        QStringLiteral("Corvane Revscout is an easy solution to check for new versions of software. "
                       "You can use it for your software for free to keep your users up to date."),
        {45, 67, 200, 54}, Qt::black, textBack)
        ->setWordWrap(true);
    makeColouredLabel(this, "makerText", makerLines(), {45, 158, 200, 45}, Qt::black, textBack);

    websiteButton = new QPushButton(QStringLiteral("WEBSITE"), this);
    websiteButton->setObjectName(QStringLiteral("websiteButton"));
    websiteButton->setGeometry(10, 218, 80, 24);
    websiteButton->setAutoDefault(false);
    closeButton = new QPushButton(QStringLiteral("CLOSE"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(190, 218, 80, 24);
    closeButton->setAutoDefault(false);

    connect(websiteButton, &QPushButton::clicked, this, [this] {
        openWebAddress(desktop_, makerWebsite().toStdString());
        accept();
    });
    connect(closeButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void AboutWindow::closeEvent(QCloseEvent *event)
{
    // done() hides the window without a close event; only a close request arrives here.
    event->ignore();
}

} // namespace gw::revscout
