#include "gladwick/restorewindow.h"

#include "desktop/textconv.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gw {

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString dateText(const LocalTime &t)
{
    return QStringLiteral("%1-%2-%3").arg(t.year).arg(twoDigits(t.month), twoDigits(t.day));
}

QString timeText(const LocalTime &t)
{
    return twoDigits(t.hour) + u':' + twoDigits(t.minute) + u':' + twoDigits(t.second);
}

} // namespace

RestoreWindow::RestoreWindow(const LanguageTable &language, std::vector<BackupInfo> backups, QWidget *parent)
    : QDialog(parent), backups_(std::move(backups))
{
    const auto text = [&language](Text t) { return toQt(language.text(t)); };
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
        row->setText(0, dateText(b.time));
        if (b.timeKnown)
            row->setText(1, timeText(b.time));
        if (b.entryCount) {
            row->setText(2, QString::number(*b.entryCount));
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

    restore_ = new QPushButton(text(Text::RestoreButton), this);
    restore_->setObjectName(QStringLiteral("restoreButton"));
    close_ = new QPushButton(text(Text::AboutCloseButton), this);
    close_->setObjectName(QStringLiteral("closeButton"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(restore_);
    buttons->addWidget(close_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(empty_, 1);
    layout->addLayout(buttons);
    resize(380, 320);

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

void RestoreWindow::updateButton()
{
    const QList<QTreeWidgetItem *> selected = list_->selectedItems();
    restore_->setEnabled(!selected.isEmpty() && (selected.first()->flags() & Qt::ItemIsSelectable));
    restore_->setDefault(restore_->isEnabled());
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
