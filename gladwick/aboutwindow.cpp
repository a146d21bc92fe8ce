#include "gladwick/aboutwindow.h"

#include "desktop/buildsettings.h"
#include "desktop/textconv.h"
#include "desktop/userfolders.h"
#include "desktop/windowplacement.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace gw {

namespace {

QLabel *makeText(QWidget *parent, const char *name, const QString &text, QRect place, QColor foreground,
                 QColor background, const QFont *font = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, foreground);
    label->setPalette(palette);
    if (font)
        label->setFont(*font);
    return label;
}

} // namespace

QString aboutContactLines()
{
    return QStringLiteral(GLADWICK_ABOUT_AUTHOR "\n" GLADWICK_ABOUT_EMAIL "\n") +
           QString::fromLatin1(GLADWICK_WEBSITE)
               .remove(QStringLiteral("https://"))
               .remove(QStringLiteral("http://"));
}

AboutWindow::AboutWindow(const LanguageTable &language, QColor themeColour, const MainFonts &fonts,
                         QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    constexpr int W2 = 280;
    constexpr int H2 = 210;
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(toQt(language.text(Text::AboutTitle)));
    setFixedSize(W2, H2);
    setModal(true);

    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const QColor grey51(51, 51, 51);
    const QColor grey153(153, 153, 153);

    auto *header = makeText(this, "aboutHeader", toQt(language.text(Text::AboutTitle)), {0, 2, W2, 30},
                            themeColour, black, &fonts.title);
    header->setAlignment(Qt::AlignCenter);
    makeText(this, "aboutBar", {}, {0, 32, W2, 3}, themeColour, themeColour);
    makeText(this, "aboutLeftBorder", {}, {0, 32, 2, H2 - 32}, themeColour, themeColour);
    makeText(this, "aboutRightBorder", {}, {W2 - 2, 32, 2, H2 - 32}, themeColour, themeColour);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("aboutFrame"));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setGeometry(7, 42, 266, 138);

    makeText(this, "aboutHeading1", toQt(language.text(Text::AboutFirstHeading)) + u':', {10, 45, 260, 18},
             white, grey51, &fonts.caption);
    makeText(this, "aboutHeading2", toQt(language.text(Text::AboutSecondHeading)) + u':', {10, 105, 260, 18},
             white, grey51, &fonts.caption);
    makeText(this, "aboutVersion", QStringLiteral("Gladwick v." GLADWICK_VERSION), {45, 67, 190, 18}, black,
             grey153)
        ->setAlignment(Qt::AlignCenter);
    makeText(this, "aboutContact", aboutContactLines(), {45, 127, 190, 45}, black, grey153)
        ->setAlignment(Qt::AlignCenter);

    websiteButton_ = new QPushButton(toQt(language.text(Text::AboutWebsiteButton)), this);
    websiteButton_->setObjectName(QStringLiteral("aboutWebsiteButton"));
    websiteButton_->setGeometry(190, 183, 80, 25);
    closeButton_ = new QPushButton(toQt(language.text(Text::AboutCloseButton)), this);
    closeButton_->setObjectName(QStringLiteral("aboutCloseButton"));
    closeButton_->setGeometry(10, 183, 80, 25);
    websiteButton_->setAutoDefault(false);
    closeButton_->setAutoDefault(false);

    connect(websiteButton_, &QPushButton::clicked, this, [this] { done(OpenWebsite); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { done(Closed); });

    // Centred on the screen, not over the main window, wherever that stands.
    centreOnScreen(this, parent ? parent->screen() : nullptr);
}

void AboutWindow::closeEvent(QCloseEvent *event)
{
    // Only the two buttons end the window; done() hides it without a close event.
    event->ignore();
}

} // namespace gw
