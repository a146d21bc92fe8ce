#include "gladwick/printwindow.h"

#include "desktop/textconv.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gw {

PrintWindow::PrintWindow(QWidget *parent, const LanguageTable &language) : QDialog(parent)
{
    const auto text = [&](Text t) { return toQt(language.text(t)); };
    setObjectName(QStringLiteral("printWindow"));
    setWindowTitle(text(Text::PrintWindowTitle));
    setModal(true);

    calendar_ = new QRadioButton(text(Text::PrintCalendarLayout), this);
    calendar_->setObjectName(QStringLiteral("calendarLayoutChoice"));
    calendar_->setChecked(true);
    auto *list = new QRadioButton(text(Text::PrintListLayout), this);
    list->setObjectName(QStringLiteral("listLayoutChoice"));

    auto *cancel = new QPushButton(text(Text::CancelButton), this);
    cancel->setObjectName(QStringLiteral("printCancelButton"));
    auto *pdf = new QPushButton(text(Text::SavePdfButton), this);
    pdf->setObjectName(QStringLiteral("savePdfButton"));
    auto *print = new QPushButton(text(Text::PrintButton), this);
    print->setObjectName(QStringLiteral("printButton"));
    print->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pdf, &QPushButton::clicked, this, [this] {
        choice_ = Choice::SavePdf;
        accept();
    });
    connect(print, &QPushButton::clicked, this, [this] {
        choice_ = Choice::Print;
        accept();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(pdf);
    buttons->addWidget(print);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(calendar_);
    layout->addWidget(list);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

PrintLayout PrintWindow::layout() const
{
    return calendar_->isChecked() ? PrintLayout::Calendar : PrintLayout::List;
}

} // namespace gw
