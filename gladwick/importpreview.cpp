#include "gladwick/importpreview.h"

#include "desktop/textconv.h"
#include "gladwick/contactimport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gw {

ImportPreview::ImportPreview(QWidget *parent, const LanguageTable &language, const vcard::ImportPlan &plan)
    : QDialog(parent), language_(language), plan_(plan)
{
    setObjectName(QStringLiteral("importPreview"));
    setWindowTitle(toQt(language.text(Text::ImportPreviewTitle)));
    setModal(true);

    rows_ = new QTreeWidget(this);
    rows_->setObjectName(QStringLiteral("importRows"));
    rows_->setRootIsDecorated(false);
    rows_->setUniformRowHeights(true);
    rows_->setSelectionMode(QAbstractItemView::NoSelection);
    rows_->setHeaderLabels({toQt(language.text(Text::ColumnName)),
                            toQt(language.text(Text::ImportColumnDate)),
                            toQt(language.text(Text::ImportColumnOutcome))});
    for (const vcard::ImportRow &row : plan.rows) {
        auto *item = new QTreeWidgetItem(rows_);
        item->setText(0, toQt(row.entry.name));
        item->setText(1, previewDate(language, row.date));
        item->setText(2, toQt(language.text(statusText(row.status))));
        const bool importable = row.status == vcard::ImportStatus::New;
        // Rows that cannot be imported stay readable, only their tick is fixed.
        item->setFlags(importable ? (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable) : Qt::ItemIsEnabled);
        item->setCheckState(0, importable ? Qt::Checked : Qt::Unchecked);
        if (!row.error.empty())
            item->setToolTip(2, toQt(row.error));
    }
    rows_->header()->setStretchLastSection(true);
    rows_->resizeColumnToContents(0);
    rows_->setColumnWidth(0, std::min(rows_->columnWidth(0) + 16, 260));
    rows_->setColumnWidth(1, 130);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("importSummary"));
    summary_->setWordWrap(true);

    importButton_ = new QPushButton(toQt(language.text(Text::ImportButton)), this);
    importButton_->setObjectName(QStringLiteral("importButton"));
    importButton_->setDefault(true);
    auto *cancel = new QPushButton(toQt(language.text(Text::CancelButton)), this);
    cancel->setObjectName(QStringLiteral("importCancelButton"));
    connect(importButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(rows_, &QTreeWidget::itemChanged, this, &ImportPreview::updateSummary);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(importButton_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rows_, 1);
    layout->addWidget(summary_);
    layout->addLayout(buttons);
    resize(600, 420);
    updateSummary();
}

std::vector<bool> ImportPreview::ticked() const
{
    std::vector<bool> out;
    for (int i = 0; i < rows_->topLevelItemCount(); ++i)
        out.push_back(rows_->topLevelItem(i)->checkState(0) == Qt::Checked);
    return out;
}

int ImportPreview::tickedCount() const
{
    int n = 0;
    for (bool t : ticked())
        n += t ? 1 : 0;
    return n;
}

void ImportPreview::updateSummary()
{
    const int n = tickedCount();
    summary_->setText(previewSummary(language_, plan_, n));
    importButton_->setEnabled(n > 0);
}

} // namespace gw
