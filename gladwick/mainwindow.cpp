#include "gladwick/mainwindow.h"

#include "core/files.h"
#include "core/languagefiles.h"
#include "core/profile.h"
#include "core/textrules.h"
#include "desktop/buildsettings.h"
#include "desktop/builtinpictures.h"
#include "desktop/clickarea.h"
#include "desktop/colours.h"
#include "desktop/panetabwidget.h"
#include "desktop/pictureloader.h"
#include "desktop/textconv.h"
#include "desktop/userfolders.h"
#include "gladwick/entrydetails.h"
#include "gladwick/listsorting.h"
#include "platform/centring.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace gw {

namespace {

constexpr int minimumInnerWidth = 650;
constexpr int minimumInnerHeight = 355;
constexpr int listCount = 13;
constexpr int columnCount = 7;
// The details panel's groups: date, address, phone, e-mail, links, gift ideas.
constexpr std::size_t detailsGroupCount = 6;
constexpr std::size_t linksGroup = 4; // holds the three link buttons, not a field
const QColor todayColour(0, 193, 193);

// Column titles measured in the font they are painted in. Qt measures them
// bold, for styles that paint a highlighted title so; these never are, and
// the bold face would be loaded at start for nothing but that measure. A
// family's weights share their line height, so the header keeps its height.
class TitleHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        ensurePolished();
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logicalIndex;
        option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    }
};

// A list view that reports left and right clicks once its own handling
// (selecting the row under the pointer) is done.
class ClickableList : public QTreeWidget {
public:
    explicit ClickableList(QWidget *parent) : QTreeWidget(parent)
    {
        auto *titles = new TitleHeader(Qt::Horizontal, this);
        titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setHeader(titles);
    }
    std::function<void(Qt::MouseButton, QPoint globalPosition)> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QTreeWidget::mouseReleaseEvent(event);
        const Qt::MouseButton button = event->button();
        if (onClick && (button == Qt::LeftButton || button == Qt::RightButton))
            onClick(button, event->globalPosition().toPoint());
    }
};

// The selected entry's name: centred while it fits, otherwise its beginning
// with an ellipsis, so a long name is never cut off on both sides.
class NameLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QRect area = contentsRect();
        const QFontMetrics metrics(font());
        if (metrics.horizontalAdvance(text()) <= area.width()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop,
                         metrics.elidedText(text(), Qt::ElideRight, area.width()));
    }
};

// The tab panel, whose tabs are measured once they are all in: QTabBar lays
// out every tab anew at each tab added (thirteen tabs, ninety-one sizes).
class TabPanel : public PaneTabWidget {
    class Bar : public QTabBar {
    public:
        explicit Bar(QWidget *parent) : QTabBar(parent)
        {
            // As the bar QTabWidget makes for itself.
            setObjectName(QStringLiteral("qt_tabwidget_tabbar"));
            setDrawBase(false);
        }
        bool measured = true;

    protected:
        QSize tabSizeHint(int index) const override
        {
            return measured ? QTabBar::tabSizeHint(index) : QSize();
        }
    };

public:
    explicit TabPanel(QWidget *parent) : PaneTabWidget(parent), bar_(new Bar(this)) { setTabBar(bar_); }

    void addTabs(const std::vector<std::pair<QWidget *, QString>> &pages)
    {
        bar_->measured = false;
        for (const auto &[page, title] : pages)
            addTab(page, title);
        bar_->measured = true;
        if (count() > 0)
            bar_->setTabText(0, bar_->tabText(0)); // lays the tabs out again
    }

private:
    Bar *bar_;
};

// Language names are file names: an "&" in one is a letter, not a mnemonic.
QString menuText(const QString &plain)
{
    QString text = plain;
    return text.replace(u'&', QStringLiteral("&&"));
}

QFrame *makeFrame(QWidget *client, const char *name)
{
    auto *frame = new QFrame(client);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return frame;
}

QLabel *makeLabel(QWidget *client, const char *name)
{
    auto *label = new QLabel(client);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLabel *makePicture(QWidget *client, const char *name, BuiltinPicture picture)
{
    QLabel *label = makeLabel(client, name);
    label->setPixmap(builtinPicture(picture));
    return label;
}

QWidget *makeBar(QWidget *client, const QString &name)
{
    auto *bar = new QWidget(client);
    bar->setObjectName(name);
    return bar;
}

QPushButton *makePictureButton(QWidget *client, const char *name, BuiltinPicture picture, int iconSide)
{
    auto *button = new QPushButton(client);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(builtinPicture(picture)));
    button->setIconSize(QSize(iconSide, iconSide));
    return button;
}

} // namespace

struct MainWindow::Impl {
    Impl(const LanguageTable &languageTable, Settings &shownSettings, const BirthdayList &shownList,
         const MainFonts &windowFonts, Clock today, const std::string &folder)
        : language(languageTable), settings(shownSettings), list(shownList), fonts(windowFonts),
          clock(std::move(today)), programFolder(folder)
    {
    }

    QString text(Text t) const { return toQt(language.text(t)); }
    int width(Text t) const { return std::max<std::int32_t>(0, language.number(t)); }

    const LanguageTable &language;
    Settings &settings;
    const BirthdayList &list;
    MainFonts fonts;
    Clock clock;
    std::string programFolder;

    QWidget *client = nullptr;
    QFrame *listPanelFrame = nullptr;
    QFrame *detailsPanelFrame = nullptr;
    std::array<QPushButton *, 3> entryButtons{}; // new, edit, delete
    QLabel *headerBand = nullptr;
    std::array<QWidget *, 3> accentBars{}; // top, left, right
    std::array<QWidget *, 8> greyBars{};   // from black to grey, down the left of the details panel
    QLabel *logo = nullptr;
    QLabel *cakeLeft = nullptr;
    QLabel *cakeRight = nullptr;
    ClickArea *giftCorner = nullptr; // takes the clicks on the box, the pointer and the hint
    QLabel *giftBox = nullptr;
    QLabel *giftPointer = nullptr;
    QLabel *giftHint = nullptr;
    QLabel *makerNotice = nullptr;
    // The details panel's captioned groups, top to bottom, and what each holds.
    std::array<QGroupBox *, detailsGroupCount> detailsGroups{};
    std::array<std::vector<QWidget *>, detailsGroupCount> detailsGroupContents;
    QTabWidget *tabPanel = nullptr;
    std::array<QWidget *, listCount> pages{};
    std::array<ClickableList *, listCount> lists{}; // one a tab, made on demand
    std::array<ListSortState, listCount> sortStates;
    std::array<std::optional<CalendarDate>, listCount> filledOn; // the day of each list's last fill
    bool tabChangeFromCode = false;
    DetailsPanel details;

    ClickableList *visibleList() const
    {
        const int tab = std::max(0, tabPanel->currentIndex());
        return tab < listCount ? lists[static_cast<std::size_t>(tab)] : nullptr;
    }

    QMenu *mainMenu = nullptr;
    QMenu *languageMenu = nullptr;
    QMenu *leadTimeMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QMenu *popup = nullptr;
    QAction *updateCheck = nullptr;
    QAction *sound = nullptr;
    std::array<QAction *, 9> leadTimes{};
    std::map<Command, QAction *> commandActions;

    QImage sourcePicture; // the details picture as loaded
    // The picture scaled to its square, for the side it was made for: the
    // panel keeps its width, so a resize need not scale a large photo again.
    QPixmap scaledPicture;
    int scaledSide = -1;

    // The size placeWindow asked for: its resize is not the user's.
    std::optional<QSize> placedSize;
    bool closing = false;
    // The size limits from before a secondary window fixed the size.
    std::optional<std::pair<QSize, QSize>> held;
};

MainWindow::MainWindow(const LanguageTable &language, Settings &settings, const BirthdayList &list,
                       const MainFonts &fonts, Clock clock, const std::string &programFolder, QWidget *parent)
    : QMainWindow(parent),
      d(std::make_unique<Impl>(language, settings, list, fonts, std::move(clock), programFolder))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("GLADWICK v." GLADWICK_VERSION));
    // The layout counts the menu bar in H, so it must be a real part of the window.
    menuBar()->setNativeMenuBar(false);

    d->client = new QWidget(this);
    d->client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(d->client);

    buildFramesAndButtons();
    buildHeader();
    buildGiftCorner();
    buildDetailsPanel();
    buildLists();
    buildMenus();

    placeWindow(readInt32(d->settings[Settings::MainWindowX]), readInt32(d->settings[Settings::MainWindowY]),
                readInt32(d->settings[Settings::MainWindowWidth]),
                readInt32(d->settings[Settings::MainWindowHeight]));
}

// The frames of the list and details panels, the three entry buttons with their tips.
void MainWindow::buildFramesAndButtons()
{
    QWidget *const c = d->client;
    d->listPanelFrame = makeFrame(c, "listFrame");
    d->detailsPanelFrame = makeFrame(c, "detailsFrame");

    d->entryButtons = {makePictureButton(c, "newEntryButton", BuiltinPicture::NewEntry, 30),
                       makePictureButton(c, "editEntryButton", BuiltinPicture::EditEntry, 30),
                       makePictureButton(c, "deleteEntryButton", BuiltinPicture::DeleteEntry, 30)};
    const std::array<Command, 3> buttonCommands{Command::NewEntry, Command::EditEntry, Command::DeleteEntry};
    for (std::size_t i = 0; i < buttonCommands.size(); ++i) {
        d->entryButtons[i]->move(6 + 41 * static_cast<int>(i), 0);
        connect(d->entryButtons[i], &QPushButton::clicked, this,
                [this, command = buttonCommands[i]] { Q_EMIT commandRequested(command); });
    }

    d->entryButtons[0]->setToolTip(d->text(Text::NewEntryTip));
    d->entryButtons[1]->setToolTip(d->text(Text::EditEntryTip));
    d->entryButtons[2]->setToolTip(d->text(Text::DeleteEntryTip));
}

// The header band and its pictures, the accent and grey bars. The details
// picture's label is made here: over the bars, under the header's pictures.
void MainWindow::buildHeader()
{
    QWidget *const c = d->client;
    d->headerBand = makeLabel(c, "headerBand");
    setColours(d->headerBand, Qt::black);

    d->accentBars = {makeBar(c, QStringLiteral("accentBarTop")), makeBar(c, QStringLiteral("accentBarLeft")),
                     makeBar(c, QStringLiteral("accentBarRight"))};
    setThemeColour(colourFromSetting(d->settings[Settings::ThemeColour]));

    for (std::size_t k = 0; k < d->greyBars.size(); ++k) {
        const int grey = 30 * static_cast<int>(k);
        d->greyBars[k] = makeBar(c, QStringLiteral("greyBar%1").arg(k));
        setColours(d->greyBars[k], QColor(grey, grey, grey));
    }

    d->details.picture = makeLabel(c, "detailsPicture");
    d->logo = makePicture(c, "titleLogo", BuiltinPicture::TitleLogo);
    d->cakeLeft = makePicture(c, "cakeLeft", BuiltinPicture::Cake);
    d->cakeRight = makePicture(c, "cakeRight", BuiltinPicture::Cake);
}

// The gift-search corner (one click area and what lies on it) and the maker's notice.
void MainWindow::buildGiftCorner()
{
    QWidget *const c = d->client;
    d->giftCorner = new ClickArea(c);
    d->giftCorner->setObjectName(QStringLiteral("giftSearchArea"));
    connect(d->giftCorner, &ClickArea::leftClicked, this,
            [this] { Q_EMIT commandRequested(Command::GiftSearch); });
    d->giftBox = makePicture(c, "giftBox", BuiltinPicture::GiftBox);
    d->giftPointer = makePicture(c, "giftPointer", BuiltinPicture::MousePointer);
    d->giftHint = makeLabel(c, "giftHint");
    d->giftHint->setFont(d->fonts.small);
    d->giftHint->setText(d->text(Text::GiftHint));
    // The whole corner is one click area: what lies on it lets clicks through.
    for (QWidget *w : {static_cast<QWidget *>(d->giftBox), static_cast<QWidget *>(d->giftPointer),
                       static_cast<QWidget *>(d->giftHint)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    d->giftCorner->resize(0, 50);
    d->giftBox->resize(42, 32);
    d->giftPointer->resize(14, 15);

    d->makerNotice = makeLabel(c, "makerNotice");
    d->makerNotice->setFont(d->fonts.small);
    d->makerNotice->setText(QStringLiteral("\u00a9 Corvane"));
    setColours(d->makerNotice, Qt::black);
    {
        QPalette palette = d->makerNotice->palette();
        palette.setColor(QPalette::WindowText, QColor(100, 160, 255));
        d->makerNotice->setPalette(palette);
    }
}

// The name, the six captioned groups and what each holds.
void MainWindow::buildDetailsPanel()
{
    QWidget *const c = d->client;
    d->details.name = new NameLabel(c);
    d->details.name->setObjectName(QStringLiteral("detailsName"));
    d->details.name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    d->details.name->setFont(d->fonts.name);

    const auto makeGroup = [this, c](std::size_t index, const char *name, Text caption, int height) {
        // The caption after the font: its size is worked out once, in the face it shows in.
        auto *group = new QGroupBox(c);
        group->setObjectName(QLatin1String(name));
        group->setFont(d->fonts.small);
        group->setTitle(d->text(caption));
        group->resize(190, height);
        d->detailsGroups[index] = group;
    };
    // The fields' texts in the face of their captions; at 8 points the three
    // contact lines fit their 43-pixel field.
    d->details.fieldFont = d->fonts.small;
    d->details.fieldFont->setBold(false);
    const auto makeField = [this, c](std::size_t group, const char *name) {
        auto *field = new QLineEdit(c);
        field->setObjectName(QLatin1String(name));
        field->setReadOnly(true);
        field->resize(180, 20);
        d->detailsGroupContents[group].push_back(field);
        return field;
    };
    makeGroup(0, "birthDateGroup", Text::DateOfBirthLabel, 42);
    d->details.birthDate = makeField(0, "birthDate");
    makeGroup(1, "contactLinesGroup", Text::ContactFrame, 65);
    d->details.contactLines = new QPlainTextEdit(c);
    d->details.contactLines->setObjectName(QStringLiteral("contactLines"));
    d->details.contactLines->setReadOnly(true);
    d->details.contactLines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->details.contactLines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->details.contactLines->document()->setDocumentMargin(1);
    d->details.contactLines->resize(180, 43);
    {
        QPalette palette = d->details.contactLines->palette();
        palette.setColor(QPalette::Base, QColor(240, 240, 240));
        d->details.contactLines->setPalette(palette);
    }
    d->detailsGroupContents[1].push_back(d->details.contactLines);
    makeGroup(2, "contactField1Group", Text::PhoneFrame, 42);
    d->details.contactField1 = makeField(2, "contactField1");
    makeGroup(3, "contactField2Group", Text::EmailFrame, 42);
    d->details.contactField2 = makeField(3, "contactField2");
    makeGroup(linksGroup, "profileLinksGroup", Text::LinksFrame, 44);
    const std::array<std::pair<const char *, BuiltinPicture>, 3> links{
        {{"facebookButton", BuiltinPicture::Facebook},
         {"googlePlusButton", BuiltinPicture::GooglePlus},
         {"twitterButton", BuiltinPicture::Twitter}}};
    for (std::size_t i = 0; i < links.size(); ++i) {
        QPushButton *button = makePictureButton(c, links[i].first, links[i].second, 16);
        button->resize(24, 24);
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this,
                [this, k = static_cast<int>(i) + 1] { Q_EMIT profileLinkActivated(k); });
        d->details.linkButtons[i] = button;
        d->detailsGroupContents[linksGroup].push_back(button);
    }
    makeGroup(5, "giftIdeasGroup", Text::GiftIdeasFrame, 42);
    d->details.giftIdeas = makeField(5, "giftIdeas");
}

// The tab panel with its thirteen tabs; only the All list is made now.
void MainWindow::buildLists()
{
    auto *tabs = new TabPanel(d->client);
    d->tabPanel = tabs;
    d->tabPanel->setObjectName(QStringLiteral("tabPanel"));
    d->tabChangeFromCode = true;
    std::vector<std::pair<QWidget *, QString>> pages;
    for (int tab = 0; tab < listCount; ++tab) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("tabPage%1").arg(tab));
        d->pages[static_cast<std::size_t>(tab)] = page;
        pages.emplace_back(page, d->text(tabTitle(tab)));
    }
    tabs->addTabs(pages);
    ensureList(0);
    d->tabPanel->setCurrentIndex(0);
    d->tabChangeFromCode = false;
    connect(d->tabPanel, &QTabWidget::currentChanged, this, [this](int tab) {
        ensureList(tab);
        if (d->tabChangeFromCode)
            return;
        refillVisibleList();
        layoutMainWindow();
    });
}

void MainWindow::ensureList(int tab)
{
    if (tab < 0 || tab >= listCount)
        return;
    const auto at = static_cast<std::size_t>(tab);
    if (d->lists[at])
        return;
    QWidget *page = d->pages[at];
    auto *view = new ClickableList(page);
    view->setObjectName(QStringLiteral("list%1").arg(tab));
    view->setGeometry(6, 10, 0, 0);
    view->setColumnCount(columnCount);
    QStringList titles;
    for (int column = 0; column < columnCount; ++column)
        titles << d->text(columnTitle(column));
    view->setHeaderLabels(titles);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    view->setSortingEnabled(false);
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    header->setSortIndicatorShown(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    view->setColumnWidth(0, 200);
    for (int column = 1; column < columnCount; ++column)
        view->setColumnWidth(column, d->width(columnWidth(column)));
    view->onClick = [this, tab, view](Qt::MouseButton button, QPoint globalPosition) {
        Q_EMIT listClicked(tab);
        // The handler may have replaced the list's rows; the menu still belongs to this click.
        if (button == Qt::RightButton && view->isVisible())
            d->popup->popup(globalPosition);
    };
    connect(header, &QHeaderView::sectionClicked, this, [this, at, view](int column) {
        sortListRows(view, column, d->sortStates[at].nextDirection(column));
    });
    d->lists[at] = view;
    // Made for a page already on screen: shown with it.
    if (page->isVisible())
        view->show();
}

// The first menu, the help menu and the lists' pop-up menu, each item in its place.
void MainWindow::buildMenus()
{
    // Menu items behave like the commands' menus: a choice does not flip the
    // tick by itself, the command decides it.
    const auto addCommand = [this](QMenu *menu, const QString &text, const char *name, Command command,
                                   bool checkable = false) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(checkable);
        d->commandActions.emplace(command, action);
        connect(action, &QAction::triggered, this, [this, action, command](bool checked) {
            if (action->isCheckable())
                action->setChecked(!checked);
            Q_EMIT commandRequested(command);
        });
        return action;
    };

    d->mainMenu = menuBar()->addMenu(d->text(Text::MainMenuTitle));
    d->mainMenu->setObjectName(QStringLiteral("mainMenu"));
    d->languageMenu = d->mainMenu->addMenu(QStringLiteral("Language"));
    d->languageMenu->setObjectName(QStringLiteral("languageMenu"));
    for (const std::string &name :
         listLanguages(DataLayout::ofProgramFolder(d->programFolder).languageFolder())) {
        QAction *action = d->languageMenu->addAction(menuText(toQt(name)));
        action->setObjectName(QStringLiteral("language%1").arg(d->languageMenu->actions().size() - 1));
        action->setCheckable(true);
        action->setChecked(name == d->settings[Settings::LanguageName]);
        connect(action, &QAction::triggered, this, [this, action, qtName = toQt(name)](bool checked) {
            action->setChecked(!checked);
            Q_EMIT languageChosen(qtName);
        });
    }
    d->updateCheck = addCommand(d->mainMenu, d->text(Text::UpdateCheckAction), "updateCheckAction",
                                Command::ToggleUpdateCheck, true);
    d->mainMenu->addSeparator();
    d->sound = addCommand(d->mainMenu, d->text(Text::SoundAction), "soundAction", Command::ToggleSound, true);
    addCommand(d->mainMenu, d->text(Text::SoundFileAction), "soundFileAction", Command::ChooseSoundFile);
    addCommand(d->mainMenu, QStringLiteral("Colour"), "colourAction", Command::ChooseColour);
    d->leadTimeMenu = d->mainMenu->addMenu(d->text(Text::LeadTimeMenuTitle));
    d->leadTimeMenu->setObjectName(QStringLiteral("leadTimeMenu"));
    const std::array<const char *, 9> leadTimeTexts{"0", "1", "2", "3", "4", "5", "10", "15", "20"};
    for (std::size_t v = 0; v < leadTimeTexts.size(); ++v) {
        QAction *action = d->leadTimeMenu->addAction(QLatin1String(leadTimeTexts[v]));
        action->setObjectName(QStringLiteral("leadTime%1").arg(v));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, action, index = static_cast<int>(v)](bool checked) {
            action->setChecked(!checked);
            Q_EMIT leadTimeChosen(index);
        });
        d->leadTimes[v] = action;
    }
    d->mainMenu->addSeparator();
    addCommand(d->mainMenu, d->text(Text::ImportContactsAction), "importContactsAction",
               Command::ImportContacts);
    addCommand(d->mainMenu, d->text(Text::ExportCalendarAction), "exportCalendarAction",
               Command::ExportCalendar);
    addCommand(d->mainMenu, d->text(Text::ExportContactsAction), "exportContactsAction",
               Command::ExportContacts);
    addCommand(d->mainMenu, d->text(Text::ExportTableAction), "exportTableAction", Command::ExportTable);
    addCommand(d->mainMenu, d->text(Text::PrintAction), "printCalendarAction", Command::PrintCalendar);
    addCommand(d->mainMenu, d->text(Text::SyncAction), "syncAction", Command::AddressBookSync);
    addCommand(d->mainMenu, d->text(Text::RestoreBackupAction), "restoreBackupAction",
               Command::RestoreBackup);
    d->mainMenu->addSeparator();
    addCommand(d->mainMenu, d->text(Text::BelatedRemindersAction), "belatedRemindersAction",
               Command::ToggleBelatedReminders, true);
    addCommand(d->mainMenu, d->text(Text::ShowRemindersAction), "showRemindersAction",
               Command::ShowTodaysReminders);
    d->sound->setChecked(d->settings.number(Settings::SoundOn) != 0);

    d->helpMenu = menuBar()->addMenu(QStringLiteral("?"));
    d->helpMenu->setObjectName(QStringLiteral("helpMenu"));
    addCommand(d->helpMenu, d->text(Text::AboutAction), "aboutAction", Command::About);
    addCommand(d->helpMenu, d->text(Text::HelpAction), "helpAction", Command::Help);
    addCommand(d->helpMenu, d->text(Text::VersionCheckAction), "versionCheckAction",
               Command::CheckForNewVersion);

    d->popup = new QMenu(this);
    d->popup->setObjectName(QStringLiteral("listPopupMenu"));
    addCommand(d->popup, d->text(Text::NewEntryAction), "newEntryAction", Command::NewEntry);
    addCommand(d->popup, d->text(Text::EditEntryAction), "editEntryAction", Command::EditEntry);
    addCommand(d->popup, d->text(Text::DeleteEntryAction), "deleteEntryAction", Command::DeleteEntry);
    d->popup->addSeparator();
    addCommand(d->popup, d->text(Text::DeleteAllAction), "deleteAllAction", Command::DeleteAllEntries);
    d->popup->addSeparator();
    QAction *undo = addCommand(d->popup, d->text(Text::UndoAction), "undoAction", Command::Undo);
    // Ctrl+Z works in the whole window, not only while the pop-up menu is open.
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WindowShortcut);
    addAction(undo);
}

MainWindow::~MainWindow() = default;

int MainWindow::innerWidth() const
{
    return d->client->width();
}

int MainWindow::innerHeight() const
{
    return d->client->height() + menuBar()->height();
}

void MainWindow::placeWindow(int x, int y, int innerWidth, int innerHeight)
{
    // Nothing but the menu bar and the client area make up the window, so
    // the window's own size is W by H.
    // A stored size below the minimum (a one-pixel window) opens at the minimum.
    const QSize size(std::max(minimumInnerWidth, innerWidth), std::max(minimumInnerHeight, innerHeight));
    d->placedSize = size;
    setMinimumSize(minimumInnerWidth, minimumInnerHeight);
    move(x, y);
    resize(size);
    if (QLayout *frameLayout = layout())
        frameLayout->activate();
}

MainWindowGeometry MainWindow::geometryForSettings() const
{
    return MainWindowGeometry{pos().x(), pos().y(), innerWidth(), innerHeight(),
                              platform::windowPositionsKnown()};
}

void MainWindow::layoutMainWindow()
{
    const int W = innerWidth();
    const int H = innerHeight();
    const int hintWidth = d->width(Text::GiftHintWidth);

    d->headerBand->setGeometry(0, 2, W, 64);
    d->logo->setGeometry(W / 2 - 157, 3, 314, 61);
    d->cakeLeft->setGeometry(W / 2 - 218, 3, 64, 64);
    d->cakeRight->setGeometry(W / 2 + 157, 3, 64, 64);
    d->giftCorner->setGeometry(W - hintWidth - 62, H - 50, hintWidth + 62, 50);
    d->giftPointer->setGeometry(W - hintWidth - 62, H - 40, 14, 15);
    d->giftBox->setGeometry(W - 45, H - 55, 42, 32);
    d->giftHint->setGeometry(W - hintWidth - 45, H - 45, hintWidth, 14);
    for (std::size_t i = d->entryButtons.size(); i-- > 0;)
        d->entryButtons[i]->setGeometry(6 + 41 * static_cast<int>(i), H - 60, 36, 36);
    d->makerNotice->setGeometry(W - 140, 3, 135, 13);
    d->listPanelFrame->setGeometry(7, 76, W - 229, H - 140);
    d->detailsPanelFrame->setGeometry(W - 207, 76, 200, H - 140);
    d->accentBars[0]->setGeometry(0, 66, W, 3);
    d->accentBars[1]->setGeometry(0, 69, 2, H - 66);
    d->accentBars[2]->setGeometry(W - 2, 69, 2, H - 66);
    const int S = (H - 130) / 8;
    for (std::size_t k = 0; k < d->greyBars.size(); ++k)
        d->greyBars[k]->setGeometry(W - 217, 66 + static_cast<int>(k) * S, 5, S);

    const QRect listArea = d->listPanelFrame->geometry();
    d->tabPanel->setGeometry(listArea.x() + 5, listArea.y() + 5, listArea.width() - 10,
                             listArea.height() - 12);
    ensureList(currentTab());
    QTreeWidget *visible = d->visibleList();
    visible->resize(d->tabPanel->width() - 20, d->tabPanel->height() - 43);
    int fixedColumns = 0;
    for (int column = 1; column < columnCount; ++column)
        fixedColumns += d->width(columnWidth(column));
    visible->setColumnWidth(0, std::max(0, visible->width() - fixedColumns - 5));

    const QRect detailsArea = d->detailsPanelFrame->geometry();
    const int detailsLeft = detailsArea.x();
    const int side = detailsArea.width() - 20;
    if (side != d->scaledSide) {
        d->scaledSide = side;
        d->scaledPicture = QPixmap::fromImage(squareOf(d->sourcePicture, side));
    }
    d->details.picture->setPixmap(d->scaledPicture);
    d->details.picture->setGeometry(detailsLeft + 10, detailsArea.y() + 25, side, side);

    d->details.name->setGeometry(detailsLeft + 5, detailsArea.y() + 4, d->details.picture->width(), 22);
    int top = d->details.picture->y() + d->details.picture->height() + 4;
    for (std::size_t g = 0; g < d->detailsGroups.size(); ++g) {
        QGroupBox *group = d->detailsGroups[g];
        group->setGeometry(detailsLeft + 5, top, detailsArea.width() - 10, group->height());
        if (g == linksGroup) {
            for (std::size_t i = 0; i < d->details.linkButtons.size(); ++i)
                d->details.linkButtons[i]->setGeometry(detailsLeft + 10 + 78 * static_cast<int>(i), top + 15,
                                                       24, 24);
        } else {
            QWidget *field = d->detailsGroupContents[g].front();
            field->setGeometry(detailsLeft + 10, top + 15, detailsArea.width() - 20, field->height());
        }
        const bool shown = H > group->y() + group->height() + 70;
        group->setVisible(shown);
        for (QWidget *inside : d->detailsGroupContents[g])
            inside->setVisible(shown);
        top += group->height() + 4;
    }

    d->client->update();
}

void MainWindow::updateLeadTimeChecks()
{
    const std::string &index = d->settings[Settings::LeadTimeIndex];
    if (index.size() != 1 || index[0] < '0' || index[0] > '8')
        return;
    const int ticked = index[0] - '0';
    for (std::size_t v = 0; v < d->leadTimes.size(); ++v)
        d->leadTimes[v]->setChecked(static_cast<int>(v) == ticked);
}

namespace {

constexpr int ageColumn = 4;
constexpr int daysLeftColumn = 5;

// The cells that change with the day: the age, the days left and today's colour.
void showDays(QTreeWidgetItem *row, const BirthdayStatus &status)
{
    row->setText(ageColumn, status.age ? QString::number(*status.age) : QString());
    row->setText(daysLeftColumn, QString::number(status.daysLeft));
    for (int column = 0; column < columnCount; ++column) {
        if (status.daysLeft == 0)
            row->setBackground(column, todayColour);
        else if (row->data(column, Qt::BackgroundRole).isValid())
            row->setData(column, Qt::BackgroundRole, QVariant());
    }
}

// Adds the rows of the entries that pass the filter, in table order.
void fillList(QTreeWidget *view, const BirthdayList &list, const CalendarDate &today,
              const std::function<bool(const BirthdayEntry &)> &listed)
{
    view->clear();
    QList<QTreeWidgetItem *> rows;
    for (int index = 0; index < list.entryCount(); ++index) {
        const BirthdayEntry &entry = list.entries[static_cast<std::size_t>(index)];
        if (!listed(entry))
            continue;
        const BirthdayStatus status =
            birthdayStatus(entry.birthDay, entry.birthMonth, entry.birthYear, today);
        auto *row = new QTreeWidgetItem(
            QStringList{toQt(entry.name), toQt(entry.birthDay), toQt(entry.birthMonth),
                        status.age ? toQt(entry.birthYear) : QString(), QString(), QString(),
                        readInt32(entry.remindOn) != 0 ? QStringLiteral("X") : QString()});
        markRow(row, list, index);
        showDays(row, status);
        rows.append(row);
    }
    view->addTopLevelItems(rows);
}

} // namespace

void MainWindow::fillAllList()
{
    ensureList(0);
    d->filledOn[0] = d->clock();
    fillList(d->lists[0], d->list, *d->filledOn[0], [](const BirthdayEntry &) { return true; });
}

void MainWindow::fillMonthList(int month)
{
    if (month < 1 || month > 12)
        return;
    ensureList(month);
    std::optional<CalendarDate> &day = d->filledOn[static_cast<std::size_t>(month)];
    day = d->clock();
    fillList(d->lists[static_cast<std::size_t>(month)], d->list, *day,
             [month](const BirthdayEntry &entry) { return readInt32(entry.birthMonth) == month; });
}

bool MainWindow::turnDay()
{
    const CalendarDate today = d->clock();
    bool turned = false;
    for (std::size_t at = 0; at < d->lists.size(); ++at) {
        ClickableList *view = d->lists[at];
        if (!view || !d->filledOn[at] || *d->filledOn[at] == today)
            continue;
        turned = true;
        d->filledOn[at] = today;
        // The rows stay, with their order, selection and scroll position: only
        // the day's cells change, and a sorted list is sorted again as it was.
        const int scroll = view->verticalScrollBar()->value();
        for (int r = 0; r < view->topLevelItemCount(); ++r) {
            QTreeWidgetItem *row = view->topLevelItem(r);
            if (const std::optional<int> i = gw::entryOfRow(row, d->list)) {
                const BirthdayEntry &entry = d->list.entries[static_cast<std::size_t>(*i)];
                showDays(row, birthdayStatus(entry.birthDay, entry.birthMonth, entry.birthYear, today));
            }
        }
        const ListSortState &sorted = d->sortStates[at];
        if (sorted.column >= 0)
            sortListRows(view, sorted.column, sorted.ascending);
        view->verticalScrollBar()->setValue(scroll);
    }
    return turned;
}

void MainWindow::refillVisibleList()
{
    const int tab = currentTab();
    if (tab == 0)
        fillAllList();
    else
        fillMonthList(tab);
}

int MainWindow::currentTab() const
{
    return std::max(0, d->tabPanel->currentIndex());
}

void MainWindow::setCurrentTab(int tab)
{
    if (tab < 0 || tab >= listCount)
        return;
    ensureList(tab);
    d->tabChangeFromCode = true;
    d->tabPanel->setCurrentIndex(tab);
    d->tabChangeFromCode = false;
}

std::optional<int> MainWindow::selectedEntryIndex() const
{
    return entryOfSelectedRow(d->visibleList(), d->list);
}

std::optional<int> MainWindow::commandRow()
{
    QTreeWidget *view = d->visibleList();
    const int rows = view ? view->topLevelItemCount() : 0;
    if (rows == 0)
        return std::nullopt;
    QTreeWidgetItem *selected = view->currentItem();
    if (!selected || !selected->isSelected()) {
        selected = view->topLevelItem(rows - 1);
        view->setCurrentItem(selected);
    }
    return view->indexOfTopLevelItem(selected);
}

std::optional<int> MainWindow::entryOfRow(int row) const
{
    const QTreeWidget *view = d->visibleList();
    return gw::entryOfRow(view ? view->topLevelItem(row) : nullptr, d->list);
}

void MainWindow::selectRowAfterDelete(int row)
{
    QTreeWidget *view = d->visibleList();
    const int left = view->topLevelItemCount();
    if (left == 1)
        view->setCurrentItem(view->topLevelItem(0));
    else if (left > 1)
        view->setCurrentItem(view->topLevelItem(row < left ? row : row - 1));
    else
        view->setCurrentItem(nullptr);
    showSelectedEntry(currentTab());
    view->setFocus();
}

void MainWindow::selectInAllList(int index)
{
    setCurrentTab(0);
    fillAllList();
    QTreeWidget *all = d->lists[0];
    if (QTreeWidgetItem *item = all->topLevelItem(index)) {
        all->setCurrentItem(item);
        all->scrollToItem(item);
    }
    showSelectedEntry(0);
}

void MainWindow::selectEntry(int index)
{
    if (index < 0 || index >= d->list.entryCount())
        return;
    const auto rowOf = [this, index](QTreeWidget *rows) -> QTreeWidgetItem * {
        for (int r = 0; r < rows->topLevelItemCount(); ++r) {
            if (gw::entryOfRow(rows->topLevelItem(r), d->list) == index)
                return rows->topLevelItem(r);
        }
        return nullptr;
    };
    QTreeWidget *view = d->visibleList();
    QTreeWidgetItem *row = rowOf(view);
    if (!row) {
        setCurrentTab(0);
        fillAllList();
        view = d->visibleList();
        row = rowOf(view);
    }
    if (row) {
        view->setCurrentItem(row);
        view->scrollToItem(row);
    }
    showSelectedEntry(currentTab());
    view->setFocus();
}

void MainWindow::focusAllList()
{
    ensureList(0);
    d->lists[0]->setFocus();
}

void MainWindow::showEntry(std::optional<int> index)
{
    const BirthdayEntry *entry = index && *index >= 0 && *index < d->list.entryCount()
                                     ? &d->list.entries[static_cast<std::size_t>(*index)]
                                     : nullptr;
    // The layout scales the new picture into its square.
    fillDetailsPanel(
        d->details,
        [this](const QImage &picture) {
            setDetailsPicture(picture);
            layoutMainWindow();
        },
        entry, d->programFolder);
}

void MainWindow::showSelectedEntry(int tab)
{
    if (tab < 0 || tab >= listCount)
        return;
    showEntry(entryOfSelectedRow(d->lists[static_cast<std::size_t>(tab)], d->list));
}

const std::string &MainWindow::shownGiftIdeas() const
{
    return d->details.keptGiftIdeas;
}

const std::string &MainWindow::shownLink(int k) const
{
    static const std::string none;
    return k >= 1 && k <= 3 ? d->details.keptLinks[static_cast<std::size_t>(k - 1)] : none;
}

void MainWindow::setDetailsPicture(const QImage &image)
{
    d->sourcePicture = image;
    d->scaledSide = -1;
}

void MainWindow::setThemeColour(QColor colour)
{
    for (QWidget *bar : d->accentBars)
        setColours(bar, colour);
}

QAction *MainWindow::soundAction() const
{
    return d->sound;
}

QAction *MainWindow::updateCheckAction() const
{
    return d->updateCheck;
}

QAction *MainWindow::commandAction(Command command) const
{
    const auto found = d->commandActions.find(command);
    return found == d->commandActions.end() ? nullptr : found->second;
}

QMenu *MainWindow::languageMenu() const
{
    return d->languageMenu;
}

QMenu *MainWindow::popupMenu() const
{
    return d->popup;
}

QLabel *MainWindow::giftHint() const
{
    return d->giftHint;
}

QWidget *MainWindow::clientArea() const
{
    return d->client;
}

void MainWindow::holdForSecondaryWindow(bool held)
{
    if (held == d->held.has_value())
        return;
    if (held) {
        d->held = std::make_pair(minimumSize(), maximumSize());
        setFixedSize(size());
        setEnabled(false);
    } else {
        setEnabled(true);
        setMinimumSize(d->held->first);
        setMaximumSize(d->held->second);
        d->held.reset();
    }
}

void MainWindow::closeForGood()
{
    d->closing = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (d->closing) {
        event->accept();
        return;
    }
    event->ignore();
    // While the editor or the About window is open the window takes no input.
    if (isEnabled())
        Q_EMIT closeRequested();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (d->placedSize && event->size() == *d->placedSize) {
        d->placedSize.reset();
    } else {
        d->placedSize.reset();
        // From the user's first resize on, the window keeps the minimum inner size.
        const QSize chrome(width() - innerWidth(), height() - innerHeight());
        setMinimumSize(QSize(minimumInnerWidth, minimumInnerHeight) + chrome);
    }
    layoutMainWindow();
}

} // namespace gw
