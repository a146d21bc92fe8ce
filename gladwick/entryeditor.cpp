#include "gladwick/entryeditor.h"

#include "core/entryidentity.h"
#include "core/fieldmerge.h"
#include "core/files.h"
#include "core/textrules.h"
#include "desktop/colours.h"
#include "desktop/desktopservices.h"
#include "desktop/digits.h"
#include "desktop/textconv.h"
#include "desktop/userfolders.h"
#include "desktop/windowplacement.h"
#include "gladwick/datecleaning.h"
#include "gladwick/datespinner.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

namespace gw {

namespace {

constexpr int editorWidth = 300;
constexpr int editorHeight = 595;

const QColor inputGreen(180, 220, 180);
const QColor hintGreen(160, 220, 160);

void setBase(QWidget *input, QColor colour)
{
    QPalette palette = input->palette();
    palette.setColor(QPalette::Base, colour);
    input->setPalette(palette);
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

EntryEditor::EntryEditor(BirthdayList &list, const EditorTarget &target, const LanguageTable &language,
                         const Settings &settings, const MainFonts &fonts, DesktopServices &desktop,
                         Clock clock, QWidget *parent)
    : QDialog(parent), list_(list), target_(target), language_(language), settings_(settings),
      desktop_(desktop), clock_(std::move(clock))
{
    setObjectName(QStringLiteral("entryEditor"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(text(target_.adding ? Text::NewEntryAction : Text::EditEntryAction));
    setFixedSize(editorWidth, editorHeight);

    buildControls(fonts);
    fill();

    for (QLineEdit *input :
         {name_, static_cast<QLineEdit *>(day_), static_cast<QLineEdit *>(month_),
          static_cast<QLineEdit *>(year_), giftIdeas_, contactLine1_, contactLine2_, contactLine3_,
          contactField1_, contactField2_, facebookLink_, googlePlusLink_, twitterLink_, picturePath_})
        watchInput(input);
    for (DateSpinner *spinner : {day_, month_, year_})
        connect(spinner, &DateSpinner::stepped, this, [this, spinner] { normaliseDateFields(spinner); });
    connect(yearUnknown_, &QCheckBox::toggled, this, &EntryEditor::setYearUnknown);
    connect(choosePicture_, &QPushButton::clicked, this, &EntryEditor::choosePicture);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &EntryEditor::save);

    normaliseDateFields(nullptr);
    filled_ = inputTexts();

    centreOnScreen(this, parent ? parent->screen() : nullptr);
}

QString EntryEditor::text(Text t) const
{
    return toQt(language_.text(t));
}

QLineEdit *EntryEditor::addInput(const QString &name, int x, int y, int w, int h)
{
    auto *input = new QLineEdit(this);
    input->setObjectName(name);
    // Stored fields may be of any length; the default cap would cut them on save.
    input->setMaxLength(std::numeric_limits<int>::max());
    input->setGeometry(x, y, w, h);
    return input;
}

void EntryEditor::buildControls(const MainFonts &fonts)
{
    const QColor theme = colourFromSetting(settings_[Settings::ThemeColour]);

    auto *header = new QLabel(text(target_.adding ? Text::NewEntryAction : Text::EditEntryAction), this);
    header->setObjectName(QStringLiteral("header"));
    header->setAlignment(Qt::AlignCenter);
    header->setFont(fonts.title);
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, Qt::black);
    headerPalette.setColor(QPalette::WindowText, theme);
    header->setPalette(headerPalette);
    header->setGeometry(0, 2, 300, 30);

    colourBar(this, QStringLiteral("headerBar"), theme, {0, 32, 300, 3});
    colourBar(this, QStringLiteral("leftBorder"), theme, {0, 35, 2, 560});
    colourBar(this, QStringLiteral("rightBorder"), theme, {298, 35, 2, 560});

    auto *hint = new QLabel(text(Text::EditorHint), this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setFont(fonts.small);
    QPalette hintPalette = hint->palette();
    hintPalette.setColor(QPalette::WindowText, hintGreen);
    // The pale green reads only on the header's black.
    hintPalette.setColor(QPalette::Window, Qt::black);
    hint->setAutoFillBackground(true);
    hint->setPalette(hintPalette);
    hint->setGeometry(5, 39, 290, 14);

    // Frames first, so that the inputs lie above them.
    struct Frame {
        const char *name;
        std::optional<Text> caption;
        QRect place;
    };
    const std::array<Frame, 9> frames{{
        {"inputsFrame", std::nullopt, {7, 55, 286, 509}},
        {"nameFrame", Text::NameFrame, {12, 60, 276, 42}},
        {"dateFrame", Text::DateOfBirthLabel, {12, 107, 276, 67}},
        {"giftIdeasFrame", Text::GiftIdeasFrame, {12, 179, 276, 42}},
        {"contactLinesFrame", Text::ContactFrame, {12, 226, 276, 92}},
        {"contactField1Frame", Text::PhoneFrame, {12, 323, 276, 42}},
        {"contactField2Frame", Text::EmailFrame, {12, 370, 276, 42}},
        {"linksFrame", Text::LinksFrame, {12, 417, 276, 92}},
        {"pictureFrame", Text::PictureFrame, {12, 514, 276, 42}},
    }};
    // Classic frames: the caption sits on the frame's top line.
    const QString frameStyle = QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
        " padding: 0 2px; }");
    for (const Frame &frame : frames) {
        auto *box = new QGroupBox(frame.caption ? text(*frame.caption) : QString(), this);
        box->setObjectName(QString::fromLatin1(frame.name));
        box->setFont(fonts.small);
        box->setStyleSheet(frameStyle);
        box->setGeometry(frame.place);
    }

    auto *dateLabels = new QLabel(text(Text::EditorDateLabels), this);
    dateLabels->setObjectName(QStringLiteral("dateLabels"));
    dateLabels->setGeometry(20, 125, 260, 20);
    dateLabels->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const std::array<std::tuple<Text, const char *, int>, 3> linkLabels{{
        {Text::FacebookLabel, "linkLabel61", 435},
        {Text::GooglePlusLabel, "linkLabel45", 460},
        {Text::TwitterLabel, "linkLabel40", 485},
    }};
    for (const auto &[caption, name, y] : linkLabels) {
        auto *label = new QLabel(text(caption), this);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(20, y, 80, 20);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    // The inputs in the order the Tab key visits them.
    name_ = addInput(QStringLiteral("name"), 20, 75, 260, 20);
    setBase(name_, inputGreen);

    day_ = new DateSpinner(1, 31, this);
    month_ = new DateSpinner(1, 12, this);
    year_ = new DateSpinner(1500, 3000, this);
    const std::array<std::tuple<DateSpinner *, const char *, QRect>, 3> spinners{{
        {day_, "birthDay", {45, 122, 30, 20}},
        {month_, "birthMonth", {144, 122, 30, 20}},
        {year_, "birthYear", {241, 122, 40, 20}},
    }};
    // A four-digit year has to fit beside the arrows of a 40 pixel input.
    QFont spinnerFont = font();
    spinnerFont.setPointSize(8);
    for (const auto &[spinner, name, place] : spinners) {
        spinner->setObjectName(QString::fromLatin1(name));
        spinner->setFont(spinnerFont);
        spinner->setGeometry(place);
        setBase(spinner, inputGreen);
    }

    // The year's own box sits on the date frame's top line above the year, where
    // the rows below have no room, like a caption; it comes right after the
    // year for the Tab key.
    yearUnknown_ = new QCheckBox(text(Text::YearUnknownCheckBox), this);
    yearUnknown_->setObjectName(QStringLiteral("yearUnknown"));
    yearUnknown_->setFont(fonts.small);
    yearUnknown_->setAutoFillBackground(true);
    const int yearBoxWidth = std::min(yearUnknown_->sizeHint().width() + 4, 170);
    yearUnknown_->setGeometry(283 - yearBoxWidth, 105, yearBoxWidth, 16);
    remindOn_ = new QCheckBox(text(Text::RemindCheckBox), this);
    remindOn_->setObjectName(QStringLiteral("remindOn"));
    remindOn_->setGeometry(20, 150, 260, 20);

    giftIdeas_ = addInput(QStringLiteral("giftIdeas"), 20, 194, 260, 20);
    contactLine1_ = addInput(QStringLiteral("contactLine1"), 20, 241, 260, 20);
    contactLine2_ = addInput(QStringLiteral("contactLine2"), 20, 266, 260, 20);
    contactLine3_ = addInput(QStringLiteral("contactLine3"), 20, 291, 260, 20);
    contactField1_ = addInput(QStringLiteral("contactField1"), 20, 338, 260, 20);
    contactField2_ = addInput(QStringLiteral("contactField2"), 20, 385, 260, 20);
    facebookLink_ = addInput(QStringLiteral("facebookLink"), 100, 432, 180, 20);
    googlePlusLink_ = addInput(QStringLiteral("googlePlusLink"), 100, 457, 180, 20);
    twitterLink_ = addInput(QStringLiteral("twitterLink"), 100, 482, 180, 20);
    picturePath_ = addInput(QStringLiteral("picturePath"), 20, 529, 200, 20);

    const auto addButton = [this](const QString &name, Text caption, QRect place) {
        auto *button = new QPushButton(text(caption), this);
        button->setObjectName(name);
        button->setGeometry(place);
        // Enter in an input does not press a button.
        button->setAutoDefault(false);
        return button;
    };
    choosePicture_ =
        addButton(QStringLiteral("choosePicture"), Text::PictureBrowseButton, {225, 529, 55, 20});
    cancel_ = addButton(QStringLiteral("cancel"), Text::CancelButton, {10, 567, 100, 25});
    save_ = addButton(QStringLiteral("save"), Text::OkButton, {190, 567, 100, 25});
}

void EntryEditor::fill()
{
    if (target_.adding) {
        const CalendarDate today = clock_();
        const bool monthTab = target_.tab >= 1 && target_.tab <= 12;
        day_->setText(QString::number(monthTab ? 1 : today.day));
        month_->setText(QString::number(monthTab ? target_.tab : today.month));
        year_->setText(QString::number(today.year));
        remindOn_->setChecked(true);
        return;
    }
    original_ = list_.entries[static_cast<std::size_t>(target_.index)];
    name_->setText(toQt(original_.name));
    day_->setText(toQt(original_.birthDay));
    month_->setText(toQt(original_.birthMonth));
    if (yearKnown(original_.birthYear))
        year_->setText(toQt(original_.birthYear));
    else
        setYearUnknown(true);
    remindOn_->setChecked(readNumber(original_.remindOn) != 0);
    giftIdeas_->setText(toQt(original_.giftIdeas));
    contactLine1_->setText(toQt(original_.contactLine1));
    contactLine2_->setText(toQt(original_.contactLine2));
    contactLine3_->setText(toQt(original_.contactLine3));
    contactField1_->setText(toQt(original_.contactField1));
    contactField2_->setText(toQt(original_.contactField2));
    facebookLink_->setText(toQt(original_.facebookLink));
    googlePlusLink_->setText(toQt(original_.googlePlusLink));
    twitterLink_->setText(toQt(original_.twitterLink));
    picturePath_->setText(toQt(original_.picturePath));
    for (QLineEdit *input : findChildren<QLineEdit *>())
        input->setCursorPosition(0);
}

void EntryEditor::watchInput(QLineEdit *input)
{
    input->installEventFilter(this);
    connect(input, &QLineEdit::textChanged, this, [this, input] { normaliseDateFields(input); });
}

bool EntryEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        normaliseDateFields(qobject_cast<const QWidget *>(watched));
    return QDialog::eventFilter(watched, event);
}

void EntryEditor::normaliseDateFields(const QWidget *trigger)
{
    // Setting a cleaned text raises that input's own change event.
    if (normalising_)
        return;
    normalising_ = true;
    const std::array<std::pair<DateSpinner *, DatePart>, 3> inputs{
        {{day_, DatePart::Day}, {month_, DatePart::Month}, {year_, DatePart::Year}}};
    for (const auto &[input, part] : inputs) {
        if (input == trigger || !input->isEnabled())
            continue;
        const QString clean = cleanDateText(part, input->text());
        if (clean != input->text())
            input->setText(clean);
    }
    normalising_ = false;
}

void EntryEditor::setYearUnknown(bool unknown)
{
    const QSignalBlocker quiet(yearUnknown_);
    yearUnknown_->setChecked(unknown);
    year_->setEnabled(!unknown);
    // Back to a known year: the current one, as for a new entry, when none was typed.
    if (!unknown && stripNonDigits(year_->text()).isEmpty())
        year_->setText(QString::number(clock_().year));
}

void EntryEditor::refuse(Text message)
{
    if (quiet_)
        return;
    desktop_.errorBeep();
    desktop_.message(this, text(Text::ErrorTitle), text(message));
}

std::string EntryEditor::storedText(const QLineEdit *input, const std::string &original) const
{
    // An untouched field keeps its stored bytes, even those that are not UTF-8.
    const QString typed = input->text();
    return typed == toQt(original) ? original : toStored(typed);
}

bool EntryEditor::save()
{
    normaliseDateFields(save_);

    if (name_->text().isEmpty()) {
        refuse(Text::NameEmpty);
        return false;
    }

    const CalendarDate today = clock_();
    const bool yearUnknown = yearUnknown_->isChecked();
    const CalendarDate date{static_cast<int>(digitsValue(day_->text())),
                            static_cast<int>(digitsValue(month_->text())),
                            yearUnknown ? 0 : static_cast<int>(digitsValue(year_->text()))};
    // A day and month without a year comes every year: it is never in the future.
    if (const std::optional<DatePart> late = yearUnknown ? std::nullopt : partAfterToday(date, today)) {
        if (!quiet_)
            desktop_.message(this, text(Text::FutureDateTitle), text(Text::FutureDateText));
        switch (*late) {
        case DatePart::Year:
            year_->setText(QString::number(today.year));
            break;
        case DatePart::Month:
            month_->setText(twoDigits(today.month));
            break;
        case DatePart::Day:
            day_->setText(twoDigits(today.day));
            break;
        }
        return false;
    }

    BirthdayEntry entry;
    entry.name = storedText(name_, original_.name);
    if (target_.adding && findEntryByName(list_, entry.name)) {
        refuse(Text::NameTaken);
        return false;
    }
    if (target_.adding && list_.entryCount() >= BirthdayList::capacity) {
        refuse(Text::ListFull);
        return false;
    }

    entry.birthDay = toStored(day_->text());
    entry.birthMonth = toStored(month_->text());
    entry.birthYear = yearUnknown ? std::string() : toStored(year_->text());
    entry.remindOn = remindOn_->isChecked() ? "1" : "0";
    entry.remindArmed = "1";
    entry.picturePath = storedText(picturePath_, original_.picturePath);
    entry.contactField1 = storedText(contactField1_, original_.contactField1);
    entry.contactField2 = storedText(contactField2_, original_.contactField2);
    entry.contactLine1 = storedText(contactLine1_, original_.contactLine1);
    entry.contactLine2 = storedText(contactLine2_, original_.contactLine2);
    entry.contactLine3 = storedText(contactLine3_, original_.contactLine3);
    entry.facebookLink = storedText(facebookLink_, original_.facebookLink);
    entry.googlePlusLink = storedText(googlePlusLink_, original_.googlePlusLink);
    entry.twitterLink = storedText(twitterLink_, original_.twitterLink);
    entry.giftIdeas = storedText(giftIdeas_, original_.giftIdeas);

    const bool cut = cutToFieldLimits(entry);
    const std::optional<int> opened = target_.adding ? std::nullopt : openedEntry();
    if (opened) {
        // Changed meanwhile (a pull, another writer): what the user left alone keeps the newer text.
        const BirthdayEntry &now = list_.entries[static_cast<std::size_t>(*opened)];
        replaced_ = now;
        replaceEntry(list_, *opened, mergeFields(original_, entry, now, Winner::Mine));
        storedIndex_ = *opened;
    } else {
        if (list_.entryCount() >= BirthdayList::capacity) {
            refuse(Text::ListFull);
            return false;
        }
        appendEntry(list_, entry);
        storedIndex_ = list_.entryCount() - 1;
    }
    if (cut && !quiet_)
        desktop_.message(this, text(Text::ErrorTitle), text(Text::FieldsCut));
    if (savedHandler_)
        savedHandler_(storedIndex_);
    accept();
    return true;
}

QStringList EntryEditor::inputTexts() const
{
    QStringList texts;
    for (const QLineEdit *input : findChildren<QLineEdit *>())
        texts << input->text();
    for (const QCheckBox *box : findChildren<QCheckBox *>())
        texts << (box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return texts;
}

bool EntryEditor::saveAtSessionEnd()
{
    if (inputTexts() == filled_)
        return false;
    quiet_ = true;
    const bool saved = save();
    quiet_ = false;
    return saved;
}

std::optional<int> EntryEditor::openedEntry() const
{
    const auto &entries = list_.entries;
    const int index = target_.index;
    if (index >= 0 && index < list_.entryCount() && entries[static_cast<std::size_t>(index)] == original_)
        return index;
    // Moved: the same entry elsewhere (equal duplicates are one person to the user).
    for (int i = 0; i < list_.entryCount(); ++i)
        if (entries[static_cast<std::size_t>(i)] == original_)
            return i;
    // Changed: the one entry that still has its name and date.
    std::optional<int> found;
    for (int i = 0; i < list_.entryCount(); ++i) {
        const BirthdayEntry &e = entries[static_cast<std::size_t>(i)];
        if (sameIdentity(e, original_)) {
            if (found)
                return std::nullopt;
            found = i;
        }
    }
    return found;
}

void EntryEditor::choosePicture()
{
    normaliseDateFields(nullptr);
    const QString chosen = desktop_.chooseOpenFile(
        this, text(Text::PictureChooserTitle),
        text(Text::PictureFilterPrefix) +
            QStringLiteral("(*.bmp,*.png,*.jpg)|*.bmp;*.png;*.jpg|Bitmap (*.bmp)|*.bmp|"
                           "Portable Network Graphic (*.png)|*.png|"
                           "Joint Photographic Experts Group (*.jpg)|*.jpg"));
    if (chosen.isEmpty())
        return;
    const PathParts parts = splitPath(pathBytes(chosen));
    if (!isValidFileName(parts.file)) {
        refuse(Text::PictureFileNameInvalid);
        return;
    }
    // Looked up by exact name: a file shown in another letter case is not this one.
    if (!folderHasEntry(parts.folder, parts.file)) {
        refuse(Text::PictureNotFound);
        return;
    }
    picturePath_->setText(chosen);
}

} // namespace gw
