#include "gladwick/restorewindow.h"

#include "core/entryidentity.h"
#include "core/files.h"
#include "desktop/textconv.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gw {

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString timeText(const LocalTime &t)
{
    return twoDigits(t.hour) + u':' + twoDigits(t.minute) + u':' + twoDigits(t.second);
}

} // namespace

RestoreWindow::Difference RestoreWindow::differenceOf(const BirthdayList &backup, const BirthdayList &current)
{
    Difference d;
    int matched = 0;
    const std::vector<std::optional<int>> match = matchEntries(backup, current);
    for (std::size_t i = 0; i < match.size(); ++i) {
        if (!match[i]) {
            ++d.more;
            continue;
        }
        ++matched;
        if (!(backup.entries[i] == current.entries[static_cast<std::size_t>(*match[i])]))
            ++d.changed;
    }
    d.fewer = current.entryCount() - matched;
    return d;
}

QString RestoreWindow::text(Text t) const
{
    return toQt(language_.text(t));
}

RestoreWindow::RestoreWindow(const LanguageTable &language, std::vector<BackupInfo> backups,
                             const BirthdayList *current, QWidget *parent)
    : QDialog(parent), language_(language), backups_(std::move(backups)), current_(current),
      read_(backups_.size())
{
    setObjectName(QStringLiteral("restoreWindow"));
    setWindowTitle(text(Text::RestoreWindowTitle));
    setModal(true);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("backupList"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setHeaderLabels(
        {text(Text::BackupDateColumn), text(Text::BackupTimeColumn), text(Text::BackupPeopleColumn)});
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(false);
    list_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    for (std::size_t i = 0; i < backups_.size(); ++i) {
        const BackupInfo &b = backups_[i];
        auto *row = new QTreeWidgetItem(list_);
        row->setText(0, toQt(language.date(b.time.day, b.time.month, b.time.year)));
        if (b.timeKnown)
            row->setText(1, timeText(b.time));
        if (b.entryCount) {
            row->setText(2, *b.entryCount == 0 ? text(Text::BackupEmpty) : QString::number(*b.entryCount));
            row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        } else {
            row->setText(2, text(Text::BackupUnreadable));
            row->setFlags(Qt::NoItemFlags); // shown greyed, never chosen
        }
        row->setData(0, Qt::UserRole, static_cast<int>(i));
    }

    empty_ = new QLabel(text(Text::NoBackups), this);
    empty_->setObjectName(QStringLiteral("noBackups"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setVisible(backups_.empty());
    list_->setVisible(!backups_.empty());

    peopleTitle_ = new QLabel(text(Text::BackupPeopleTitle), this);
    peopleTitle_->setObjectName(QStringLiteral("backupPeopleTitle"));
    people_ = new QListWidget(this);
    people_->setObjectName(QStringLiteral("backupPeople"));
    people_->setSelectionMode(QAbstractItemView::NoSelection);
    people_->setFocusPolicy(Qt::NoFocus);
    people_->setUniformItemSizes(true);
    difference_ = new QLabel(this);
    difference_->setObjectName(QStringLiteral("backupDifference"));
    difference_->setWordWrap(true);
    for (QWidget *w : std::initializer_list<QWidget *>{peopleTitle_, people_, difference_})
        w->setVisible(!backups_.empty());

    restore_ = new QPushButton(text(Text::RestoreButton), this);
    restore_->setObjectName(QStringLiteral("restoreButton"));
    close_ = new QPushButton(text(Text::AboutCloseButton), this);
    close_->setObjectName(QStringLiteral("closeButton"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(restore_);
    buttons->addWidget(close_);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("restoreNote"));
    note_->setWordWrap(true);
    note_->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(list_, 3);
    layout->addWidget(empty_, 1);
    layout->addWidget(peopleTitle_);
    layout->addWidget(people_, 2);
    layout->addWidget(difference_);
    layout->addLayout(buttons);
    resize(420, 480);

    connect(restore_, &QPushButton::clicked, this, &RestoreWindow::choose);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &RestoreWindow::updateButton);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &RestoreWindow::choose);

    // The newest readable backup is chosen to begin with.
    for (int r = 0; r < list_->topLevelItemCount(); ++r) {
        if (list_->topLevelItem(r)->flags() & Qt::ItemIsSelectable) {
            list_->setCurrentItem(list_->topLevelItem(r));
            break;
        }
    }
    updateButton();
}

void RestoreWindow::setNote(const QString &note)
{
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
}

void RestoreWindow::updateButton()
{
    const QList<QTreeWidgetItem *> selected = list_->selectedItems();
    restore_->setEnabled(!selected.isEmpty() && (selected.first()->flags() & Qt::ItemIsSelectable));
    restore_->setDefault(restore_->isEnabled());
    showChosen();
}

void RestoreWindow::showChosen()
{
    people_->clear();
    difference_->clear();
    const QList<QTreeWidgetItem *> selected = list_->selectedItems();
    if (selected.isEmpty() || !(selected.first()->flags() & Qt::ItemIsSelectable))
        return;
    const auto i = static_cast<std::size_t>(selected.first()->data(0, Qt::UserRole).toInt());
    if (!read_.at(i)) {
        // Read when first chosen: only the counts were read for the list.
        if (const Loaded<std::string> bytes = readFileBytes(backups_[i].path)) {
            if (Loaded<BirthdayList> list = parseList(*bytes))
                read_[i] = std::move(*list);
        }
    }
    if (!read_[i]) {
        people_->addItem(text(Text::BackupUnreadable));
        return;
    }
    const BirthdayList &backup = *read_[i];
    if (backup.entries.empty())
        people_->addItem(text(Text::BackupHoldsNobody));
    for (const BirthdayEntry &e : backup.entries)
        people_->addItem(toQt(e.name));
    if (current_) {
        const Difference d = differenceOf(backup, *current_);
        difference_->setText(text(Text::BackupDifference).arg(d.more).arg(d.fewer).arg(d.changed));
    }
}

void RestoreWindow::choose()
{
    const QList<QTreeWidgetItem *> selected = list_->selectedItems();
    if (selected.isEmpty() || !(selected.first()->flags() & Qt::ItemIsSelectable))
        return;
    const int i = selected.first()->data(0, Qt::UserRole).toInt();
    const BackupInfo &b = backups_.at(static_cast<std::size_t>(i));
    if (!b.entryCount)
        return;
    chosen_ = b.path;
    accept();
}

} // namespace gw
