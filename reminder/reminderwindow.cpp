#include "reminder/reminderwindow.h"

#include "core/textrules.h"
#include "desktop/colours.h"
#include "desktop/desktopservices.h"
#include "desktop/giftsearch.h"
#include "desktop/textconv.h"
#include "desktop/weblinks.h"
#include "desktop/windowplacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace gw {

namespace {

constexpr int reminderWidth = 452;
constexpr int reminderHeight = 264;
constexpr int contactWidth = 210;
constexpr int contactHeight = 265;
// The contact window's outer left edge lies this far right of the reminder window's.
constexpr int contactOffset = reminderWidth + 15;

template <class W, class... Args>
W *place(QWidget *parent, const char *name, int x, int y, int w, int h, Args &&...args)
{
    auto *widget = new W(std::forward<Args>(args)..., parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel *strip(QWidget *parent, const char *name, int x, int y, int w, int h, const QColor &colour)
{
    auto *label = place<QLabel>(parent, name, x, y, w, h);
    setColours(label, colour, QColor());
    return label;
}

QLabel *text(QWidget *parent, const char *name, int x, int y, int w, int h, const QString &content)
{
    auto *label = place<QLabel>(parent, name, x, y, w, h, content);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *image(QWidget *parent, const char *name, int x, int y, int w, int h, const QPixmap &pixmap)
{
    auto *label = place<QLabel>(parent, name, x, y, w, h);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setPixmap(pixmap);
    return label;
}

QFrame *sunkenFrame(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *frame = place<QFrame>(parent, name, x, y, w, h);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return frame;
}

// Eats the user's input: a dismissed window stays on screen as it is.
class InputFreeze final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::Enter:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }
};

void freezeInput(QWidget *window)
{
    auto *freeze = new InputFreeze(window);
    window->installEventFilter(freeze);
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(freeze);
}

QString lookText(const ReminderLook &look, Text t)
{
    return toQt(look.language->text(t));
}

} // namespace

bool insideReminderGiftArea(QPoint p)
{
    return 5 < p.x() && p.x() < 315 && 195 < p.y() && p.y() < 235;
}

QString daysLineText(const LanguageTable &language, int daysLeft)
{
    if (daysLeft == 0)
        return toQt(language.text(Text::BirthdayToday));
    if (daysLeft == 1)
        return toQt(language.text(Text::BirthdayTomorrow));
    return toQt(language.text(Text::BirthdayInDaysBefore)) + u' ' + QString::number(daysLeft) + u' ' +
           toQt(language.text(Text::BirthdayInDaysAfter));
}

QString belatedDaysLineText(const LanguageTable &language, int daysAgo)
{
    if (daysAgo == 1)
        return toQt(language.text(Text::BelatedYesterday));
    return toQt(language.text(Text::BelatedDaysAgo)).replace(QLatin1String("%1"), QString::number(daysAgo));
}

QString belatedAgeLineText(const LanguageTable &language, std::optional<int> age)
{
    if (!age)
        return {};
    return toQt(language.text(Text::BelatedAgeLabel)) + u' ' + QString::number(*age);
}

QString ageLineText(const LanguageTable &language, int daysLeft, std::optional<int> age)
{
    if (!age)
        return {};
    // The age the person reaches on the coming birthday.
    const qint64 shown = daysLeft == 0 ? *age : qint64{*age} + 1;
    return toQt(language.text(Text::AgeLabel)) + u' ' + QString::number(shown);
}

ContactWindow::ContactWindow(const ReminderLook &look, const BirthdayEntry &entry)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("contactWindow"));
    setWindowTitle(QStringLiteral("CONTACT"));
    setFixedSize(contactWidth, contactHeight);

    header_ = text(this, "contactHeader", 0, 3, 210, 30, lookText(look, Text::ContactButton));
    header_->setFont(look.fonts.header);
    setColours(header_, Qt::black, look.accent);
    strip(this, "contactAccentBar", 0, 33, 210, 3, look.accent);
    sunkenFrame(this, "contactFrame", 5, 43, 200, 217);

    auto captionFrame = [&](const char *name, int y, int h, Text caption) {
        auto *frame = place<QGroupBox>(this, name, 10, y, 190, h, lookText(look, caption));
        frame->setFont(look.fonts.caption);
    };
    captionFrame("linesFrame", 48, 65, Text::ContactFrame);
    contactLines_ = place<QPlainTextEdit>(this, "contactLines", 15, 64, 180, 43);
    contactLines_->setReadOnly(true);
    // The three lines fill the 43 pixels; a scroll bar would hide the text.
    contactLines_->document()->setDocumentMargin(0);
    contactLines_->setLineWrapMode(QPlainTextEdit::NoWrap);
    contactLines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    contactLines_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    contactLines_->setPlainText(toQt(entry.contactLine1) + u'\n' + toQt(entry.contactLine2) + u'\n' +
                                toQt(entry.contactLine3));
    QPalette grey = contactLines_->palette();
    grey.setColor(QPalette::Base, QColor(240, 240, 240));
    contactLines_->setPalette(grey);

    captionFrame("field1Frame", 117, 42, Text::PhoneFrame);
    contactField1_ = place<QLineEdit>(this, "contactField1", 15, 132, 180, 20, toQt(entry.contactField1));
    contactField1_->setReadOnly(true);
    contactField1_->setCursorPosition(0);
    captionFrame("field2Frame", 163, 42, Text::EmailFrame);
    contactField2_ = place<QLineEdit>(this, "contactField2", 15, 178, 180, 20, toQt(entry.contactField2));
    contactField2_->setReadOnly(true);
    contactField2_->setCursorPosition(0);

    captionFrame("linksFrame", 209, 44, Text::LinksFrame);
    const std::array<const char *, 3> names = {"facebookButton", "googlePlusButton", "twitterButton"};
    const std::array<const QPixmap *, 3> icons = {&look.pictures.facebook, &look.pictures.googlePlus,
                                                  &look.pictures.twitter};
    const std::array<const std::string *, 3> links = {&entry.facebookLink, &entry.googlePlusLink,
                                                      &entry.twitterLink};
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(k);
        QPushButton *button = place<QPushButton>(this, names[i], 15 + 78 * k, 224, 24, 24);
        button->setIcon(QIcon(*icons[i]));
        button->setIconSize(QSize(16, 16));
        button->setEnabled(!links[i]->empty());
        connect(button, &QPushButton::clicked, this, [this, k] { Q_EMIT linkActivated(k); });
        linkButtons_[i] = button;
    }
}

void ContactWindow::closeEvent(QCloseEvent *event)
{
    // Closing is the reminder window's business (its toggle button).
    event->ignore();
    Q_EMIT closeRequested();
}

ReminderWindow::ReminderWindow(const ReminderLook &look, const BirthdayEntry &entry, int daysLeft,
                               std::optional<int> age, const QImage &picture, DesktopServices &desktop,
                               std::unique_ptr<ContactWindow> &contactSlot)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      look_(look), entry_(entry), desktop_(desktop), contactSlot_(contactSlot)
{
    setObjectName(QStringLiteral("reminderWindow"));
    setWindowTitle(lookText(look, Text::ReminderTitle));
    setFixedSize(reminderWidth, reminderHeight);

    const int w = look.language->number(Text::ReminderGiftLinkWidth);
    const int half = w / 2;

    setColours(place<QLabel>(this, "headerBand", 0, 2, 452, 64), Qt::black, QColor());
    strip(this, "accentBar", 0, 66, 452, 3, look.accent);
    strip(this, "accentLeft", 0, 69, 2, 195, look.accent);
    strip(this, "accentRight", 450, 69, 2, 195, look.accent);
    giftClickArea_ = place<ClickArea>(this, "giftClickArea", 5, 195, 310, 40);

    QLabel *banner = text(this, "birthdayBanner", 0, -4, 452, 48, QStringLiteral("BIRTHDAY"));
    banner->setFont(look.fonts.banner);
    setColours(banner, Qt::black, look.accent);
    nameLine_ = text(this, "nameLine", 50, 46, 352, 19, toQt(entry.name));
    nameLine_->setFont(look.fonts.name);
    setColours(nameLine_, Qt::black, look.accent);
    image(this, "cakeLeft", 0, 2, 64, 64, look.pictures.cake);
    image(this, "cakeRight", 388, 2, 64, 64, look.pictures.cake);

    sunkenFrame(this, "detailsFrame", 7, 76, 438, 155);
    place<QGroupBox>(this, "daysFrame", 12, 76, 304, 76);
    ageLine_ = text(this, "ageLine", 14, 107, 300, 13, ageLineText(*look.language, daysLeft, age));
    ageLine_->setVisible(!ageLine_->text().isEmpty());
    const std::string birthDate = look.language->text(Text::DateOfBirthLabel) + " " + shownBirthDate(entry);
    birthDateLine_ = text(this, "birthDateLine", 14, 127, 300, 13, toQt(birthDate));
    daysLine_ = text(this, "daysLine", 14, 85, 300, 18, daysLineText(*look.language, daysLeft));
    daysLine_->setFont(look.fonts.name);

    pictureBox_ = place<QLabel>(this, "pictureBox", 319, 82, 117, 117);
    pictureBox_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pictureBox_->setAlignment(Qt::AlignCenter);
    setPicture(picture);

    contactButton_ = place<QPushButton>(this, "contactButton", 318, 205, 123, 21,
                                        lookText(look, Text::ContactButton) + " >>");
    contactButton_->setCheckable(true);
    dismissBox_ =
        place<QCheckBox>(this, "dismissBox", 20, 239, 280, 20, lookText(look, Text::DismissCheckBox));
    okButton_ = place<QPushButton>(this, "okButton", 303, 236, 130, 25, lookText(look, Text::OkButton));

    giftLink_ = text(this, "giftLink", 164 - half, 200, w, 15, lookText(look, Text::ReminderGiftLink));
    place<QGroupBox>(this, "giftFrame", 12, 149, 304, 76);
    QLabel *heading = text(this, "giftHeading", 14, 158, 300, 18, lookText(look, Text::ReminderGiftHeading));
    heading->setFont(look.fonts.name);
    giftIdeas_ = text(this, "giftIdeas", 14, 180, 300, 20, toQt(entry.giftIdeas));
    image(this, "pointerPicture", 144 - half, 204, 14, 15, look.pictures.pointer);
    image(this, "giftBoxPicture", 168 + half, 190, 42, 32, look.pictures.giftBox);

    // The click area lies over the link's text and pictures, which must not
    // swallow its clicks; it paints nothing itself.
    giftClickArea_->raise();

    connect(giftClickArea_, &ClickArea::leftClicked, this, &ReminderWindow::giftSearch);
    connect(contactButton_, &QPushButton::toggled, this, &ReminderWindow::contactToggled);
    connect(okButton_, &QPushButton::clicked, this, &ReminderWindow::dismiss);
}

ReminderWindow::~ReminderWindow() = default;

void ReminderWindow::placeAt(std::string_view storedX, std::string_view storedY)
{
    if (storedX == "99999" && storedY == "99999") {
        centreOnScreen(this);
        return;
    }
    move(readInt32(storedX), readInt32(storedY));
}

void ReminderWindow::waitForDismissal()
{
    if (dismissed_)
        return;
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

ContactWindow *ReminderWindow::contactWindow() const
{
    if (!ownContact_ || contactSlot_.get() != ownContact_ || ownContact_->isHidden())
        return nullptr;
    return ownContact_;
}

void ReminderWindow::closeEvent(QCloseEvent *event)
{
    // The close box dismisses like OK; the window itself stays on screen.
    event->ignore();
    dismiss();
}

void ReminderWindow::abandonWait()
{
    if (loop_)
        loop_->quit();
}

void ReminderWindow::dismiss()
{
    if (dismissed_)
        return;
    dismissed_ = true;
    ticked_ = dismissBox_->isChecked();
    // The contact details belong to this person: they go with the reminder,
    // so that they are never read beside the next person's window.
    contactButton_->setChecked(false);
    freezeInput(this);
    if (loop_)
        loop_->quit();
}

void ReminderWindow::contactToggled(bool open)
{
    if (!open) {
        contactButton_->setText(lookText(look_, Text::ContactButton) + " >>");
        // Hidden, not deleted: this may run inside the contact window's own close event.
        if (ContactWindow *contact = contactWindow())
            contact->hide();
        return;
    }
    contactButton_->setText("<< " + lookText(look_, Text::ContactButton));
    auto contact = std::make_unique<ContactWindow>(look_, entry_);
    connect(contact.get(), &ContactWindow::closeRequested, this,
            [this] { contactButton_->setChecked(false); });
    connect(contact.get(), &ContactWindow::linkActivated, this, [this](int k) {
        const std::array<const std::string *, 3> links = {&entry_.facebookLink, &entry_.googlePlusLink,
                                                          &entry_.twitterLink};
        const std::string &link = *links.at(static_cast<std::size_t>(k));
        // Only a web page: a link to a file or a program does nothing.
        if (const std::optional<QUrl> address = browserAddress(toQt(link)))
            desktop_.openAddress(address->toString(QUrl::FullyEncoded));
    });
    const QRect outer = frameGeometry();
    contact->move(outer.left() + contactOffset, outer.top());
    ownContact_ = contact.get();
    // An earlier window's contact window, still on screen, goes now.
    contactSlot_ = std::move(contact);
    ownContact_->show();
}

void ReminderWindow::giftSearch()
{
    desktop_.openAddress(giftSearchAddress(giftIdeas_->text()));
}

void ReminderWindow::showAsBelated(int daysAgo, std::optional<int> age)
{
    daysLine_->setText(belatedDaysLineText(*look_.language, daysAgo));
    ageLine_->setText(belatedAgeLineText(*look_.language, age));
    ageLine_->setVisible(!ageLine_->text().isEmpty());
}

void ReminderWindow::setPicture(const QImage &picture)
{
    if (!picture.isNull())
        pictureBox_->setPixmap(QPixmap::fromImage(picture));
}

} // namespace gw
