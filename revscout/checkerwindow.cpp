#include "checkerwindow.h"

#include "aboutwindow.h"
#include "platform/centring.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>

namespace gw::revscout {

QString fromBytes(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

namespace {

QFont arial(int points, bool bold, bool underline)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

bool fontUsable(const QFont &font)
{
    return !QFontInfo(font).family().isEmpty();
}

// A read-only box whose lines are centred and never wrapped.
QTextEdit *makeTextBox(QWidget *parent, const char *name, const QRect &at)
{
    auto *box = new QTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(at);
    box->setReadOnly(true);
    box->setLineWrapMode(QTextEdit::NoWrap);
    box->setAcceptRichText(false);
    box->document()->setDocumentMargin(2);
    return box;
}

void setCentredText(QTextEdit *box, const QString &text)
{
    box->setPlainText(text);
    QTextCursor cursor(box->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);
}

QGroupBox *makeFrame(QWidget *parent, const char *name, const QString &caption, const QRect &at,
                     const QFont &font)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setGeometry(at);
    frame->setFont(font);
    return frame;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QRect &at)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(at);
    button->setAutoDefault(false);
    return button;
}

QString escapeMnemonic(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

// Hands the check's progress from its thread to the window's.
class QueuedReporter : public CheckReporter {
public:
    explicit QueuedReporter(CheckerWindow *window) : window_(window) {}
    void showStep(int phase, int percent) override
    {
        QMetaObject::invokeMethod(
            window_, [w = window_, phase, percent] { w->showStep(phase, percent); }, Qt::QueuedConnection);
    }
    void showStop(int code) override
    {
        QMetaObject::invokeMethod(
            window_, [w = window_, code] { w->showStop(code); }, Qt::QueuedConnection);
    }

private:
    CheckerWindow *window_;
};

} // namespace

FontsResult createCheckerFonts()
{
    FontsResult result;
    result.fonts.productName = arial(12, true, false);
    result.fonts.headerVersion = arial(7, true, false);
    result.fonts.aboutHeading = arial(15, true, true);
    result.fonts.frameCaption = arial(8, true, false);
    result.fonts.gui = arial(8, false, false);
    const QFont *order[] = {&result.fonts.productName, &result.fonts.headerVersion,
                            &result.fonts.aboutHeading, &result.fonts.frameCaption};
    for (int i = 0; i < 4; ++i) {
        if (!fontUsable(*order[i])) {
            result.failedFont = i;
            break;
        }
    }
    return result;
}

QPixmap loadBanner()
{
    return QPixmap(QStringLiteral(":/revscout/banner.png"));
}

QLabel *makeColouredLabel(QWidget *parent, const char *name, const QString &text, const QRect &at,
                          const QColor &ink, const QColor &back)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(at);
    label->setAlignment(Qt::AlignCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::Window, back);
    label->setPalette(p);
    label->setAutoFillBackground(true);
    return label;
}

void BannerLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
    event->accept();
}

CheckerWindow::CheckerWindow(CheckerSession &session, CheckerDesktop &desktop, const CheckerFonts &fonts,
                             const QPixmap &bannerPicture)
    : QWidget(nullptr), session_(session), desktop_(desktop), fonts_(fonts)
{
    setObjectName(QStringLiteral("checkerWindow"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QString::fromLatin1(checkerTitle));
    setFont(fonts.gui);
    resize(300, 265);
    platform::centreOnScreen(this);

    headerBand =
        makeColouredLabel(this, "headerBand", QString(), {0, 0, 350, 70}, Qt::black, QColor(210, 210, 210));
    banner = new BannerLabel(this);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setGeometry(0, 0, 350, 70);
    banner->setPixmap(bannerPicture);
    banner->setCursor(Qt::PointingHandCursor);
    productStrip = makeColouredLabel(this, "productStrip", fromBytes(session.local[local::productName]),
                                     {0, 51, 300, 25}, QColor(100, 160, 255), Qt::black);
    productStrip->setFont(fonts.productName);
    headerVersion = makeColouredLabel(this, "headerVersion",
                                      fromBytes(versionDisplay(session.local[local::installedVersion])),
                                      {268, 53, 28, 18}, QColor(200, 200, 200), Qt::black);
    headerVersion->setFont(fonts.headerVersion);
    actionButton = makeButton(this, "actionButton", QString(), {20, 231, 110, 25});
    setActionCaption(CheckerText::StartCheckCaption);
    closeButton =
        makeButton(this, "closeButton", escapeMnemonic(line(CheckerText::CloseCaption)), {170, 231, 110, 25});
    panelFrame = new QFrame(this);
    panelFrame->setObjectName(QStringLiteral("panelFrame"));
    panelFrame->setGeometry(5, 81, 290, 145);
    panelFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    progressFrame = makeFrame(this, "progressFrame", line(CheckerText::ProgressHeading), {10, 91, 280, 40},
                              fonts.frameCaption);
    messageFrame = makeFrame(this, "messageFrame", line(CheckerText::MessageHeading), {10, 136, 280, 82},
                             fonts.frameCaption);
    resultBox = makeTextBox(this, "resultBox", {15, 151, 270, 60});
    setCentredText(resultBox, lines({CheckerText::Introduction1, CheckerText::Introduction2}));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(15, 106, 270, 15);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    helpButton = makeButton(this, "helpButton", QStringLiteral("?"), {285, 0, 15, 15});
    // The banner lies above the help button and takes the clicks where they overlap.
    helpButton->stackUnder(banner);

    connect(banner, &BannerLabel::clicked, this, &CheckerWindow::openAbout);
    connect(helpButton, &QPushButton::clicked, this, &CheckerWindow::openAbout);
    connect(actionButton, &QPushButton::clicked, this, &CheckerWindow::pressAction);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

CheckerWindow::~CheckerWindow()
{
    stopCheck();
}

void CheckerWindow::stopCheck()
{
    if (!worker_.joinable())
        return;
    // The fetch looks at the flag at least once a second.
    cancel_ = true;
    worker_.join();
}

void CheckerWindow::closeEvent(QCloseEvent *event)
{
    stopCheck();
    QWidget::closeEvent(event);
}

QString CheckerWindow::line(CheckerText t) const
{
    return fromBytes(session_.text(t));
}

QString CheckerWindow::lines(std::initializer_list<CheckerText> texts) const
{
    QStringList joined;
    for (CheckerText t : texts)
        joined << line(t);
    return joined.join(u'\n');
}

void CheckerWindow::setActionCaption(CheckerText caption)
{
    actionCaption_ = session_.text(caption);
    actionButton->setText(escapeMnemonic(fromBytes(actionCaption_)));
}

void CheckerWindow::showStep(int phase, int percent)
{
    progressBar->setValue(percent);
    if (const std::optional<CheckerText> step = stepText(phase))
        progressFrame->setTitle(line(CheckerText::ProgressHeading) + u' ' + line(*step));
}

void CheckerWindow::showStop(int code)
{
    progressBar->setValue(100);
    closeButton->setEnabled(true);
    if (code < stopNetwork || code > stopChangeListRead)
        return;
    const auto [first, second, third] = stopTexts(code);
    if (code == stopUpToDate)
        setCentredText(resultBox, lines({first, second, third}));
    else
        setCentredText(resultBox, lines({CheckerText::ErrorHeading, first, second, third}));
    repaint();
}

void CheckerWindow::showNewVersion()
{
    progressBar->setValue(100);
    progressFrame->setTitle(line(CheckerText::ProgressHeading) + u' ' +
                            line(CheckerText::StepNewVersionFound));
    setCentredText(resultBox, lines({CheckerText::NewVersion1, CheckerText::NewVersion2,
                                     CheckerText::NewVersion3, CheckerText::NewVersion4}));
    messageFrame->resize(messageFrame->width(), 102);

    const QString installed = line(CheckerText::InstalledVersionLabel) +
                              fromBytes(versionDisplay(session_.local[local::installedVersion]));
    const QString published = line(CheckerText::PublishedVersionLabel) +
                              fromBytes(versionDisplay(session_.published[published::version]));
    if (!installedVersion) {
        installedVersion = makeColouredLabel(this, "installedVersion", installed, {15, 213, 130, 19},
                                             Qt::black, QColor(200, 150, 130));
        installedVersion->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        publishedVersion = makeColouredLabel(this, "publishedVersion", published, {155, 213, 130, 19},
                                             Qt::black, QColor(150, 200, 130));
        publishedVersion->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        installedVersion->show();
        publishedVersion->show();
    } else {
        installedVersion->setText(installed);
        publishedVersion->setText(published);
    }

    setActionCaption(CheckerText::DownloadCaption);
    actionButton->setEnabled(true);
    closeButton->setEnabled(true);

    if (!session_.hasChangeList()) {
        // A second check (lines 45 and 46 alike) may find no change list where the first had one.
        delete changeListFrame;
        delete changeListBox;
        changeListFrame = nullptr;
        changeListBox = nullptr;
        setMinimumSize(350, 265);
        resize(width(), 284);
        return;
    }
    if (!changeListFrame) {
        changeListFrame = makeFrame(this, "changeListFrame", line(CheckerText::ChangeListHeading),
                                    {10, 243, 280, 202}, fonts_.frameCaption);
        changeListBox = makeTextBox(this, "changeListBox", {15, 258, 270, 180});
        QPalette p = changeListBox->palette();
        p.setColor(QPalette::Base, QColor(102, 102, 102));
        p.setColor(QPalette::Text, Qt::white); // readable on the dark grey
        changeListBox->setPalette(p);
        changeListFrame->show();
        changeListBox->show();
    }
    QStringList changes;
    for (std::size_t i = 0; i < session_.changes.linesRead; ++i)
        changes << fromBytes(session_.changes[i]);
    setCentredText(changeListBox, changes.join(u'\n'));
    resize(width(), 486);
}

void CheckerWindow::layoutCheckerWindow()
{
    layoutAt(width(), height());
}

void CheckerWindow::layoutAt(int w, int h)
{
    headerBand->setGeometry(0, 0, w, 70);
    banner->setGeometry((w - 350) / 2, 0, 350, 70);
    helpButton->setGeometry(w - 15, 0, 15, 15);
    productStrip->setGeometry(0, 70, w, 20);
    headerVersion->setGeometry(w - 30, 72, 28, 18);
    actionButton->setGeometry(w - 130, h - 27, 110, 25);
    closeButton->setGeometry(20, h - 27, 110, 25);
    panelFrame->setGeometry(5, 95, w - 10, h - 125);
    progressFrame->setGeometry(10, 100, w - 20, 40);
    progressBar->setGeometry(15, 116, w - 30, 15);

    if (!installedVersion) {
        messageFrame->setGeometry(10, 145, w - 20, h - 183);
        resultBox->setGeometry(15, 160, w - 30, h - 205);
    } else if (!changeListFrame) {
        messageFrame->setGeometry(10, 145, w - 20, h - 183);
        resultBox->setGeometry(15, 160, w - 30, h - 224);
        installedVersion->setGeometry(15, h - 64, 130, 19);
        publishedVersion->setGeometry(w - 145, h - 64, 130, 19);
    } else {
        messageFrame->setGeometry(10, 145, w - 20, 103);
        resultBox->setGeometry(15, 161, w - 30, 60);
        installedVersion->setGeometry(15, 221, 130, 19);
        publishedVersion->setGeometry(w - 145, 221, 130, 19);
        changeListFrame->setGeometry(10, 253, w - 20, h - 288);
        changeListBox->setGeometry(15, 269, w - 30, h - 311);
    }
}

void CheckerWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isMinimized())
        return;
    const int minimumHeight = changeListFrame ? 340 : 265;
    const QSize corrected(std::max(width(), 350), std::max(height(), minimumHeight));
    // The hint lets the desktop keep the window from being dragged smaller.
    setMinimumSize(350, minimumHeight);
    if (corrected != size())
        resize(corrected);
    layoutAt(corrected.width(), corrected.height());
}

bool CheckerWindow::isTopmost() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void CheckerWindow::setTopmost(bool topmost)
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    // setWindowFlags would hide the window; tell the window system directly instead.
    overrideWindowFlags(flags);
    if (QWindow *handle = windowHandle())
        handle->setFlags(flags);
}

void CheckerWindow::pressAction()
{
    if (actionCaption_ != session_.text(CheckerText::StartCheckCaption)) {
        openWebAddress(desktop_, session_.published[published::downloadAddress]);
        return;
    }
    actionButton->setEnabled(false);
    closeButton->setEnabled(false);
    if (worker_.joinable())
        return;
    cancel_ = false;
    session_.fetch.cancel = &cancel_;
    worker_ = std::thread([this] {
        QueuedReporter reporter(this);
        const bool found = runCheck(session_, reporter);
        QMetaObject::invokeMethod(
            this, [this, found] { finishCheck(found); }, Qt::QueuedConnection);
    });
}

void CheckerWindow::finishCheck(bool found)
{
    if (!worker_.joinable())
        return; // stopped by a close
    worker_.join();
    session_.fetch.cancel = nullptr;
    if (found) {
        showNewVersion();
        layoutCheckerWindow();
    }
    Q_EMIT checkFinished(found);
}

void CheckerWindow::openAbout()
{
    AboutWindow about(fonts_, desktop_, isTopmost());
    about_ = &about;
    setTopmost(false);
    setEnabled(false);
    about.exec();
    about_ = nullptr;
    setTopmost(true);
    setEnabled(true);
}

} // namespace gw::revscout
