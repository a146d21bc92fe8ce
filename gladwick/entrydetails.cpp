#include "gladwick/entrydetails.h"

#include "core/entrypicture.h"
#include "core/files.h"
#include "desktop/builtinpictures.h"
#include "desktop/pictureloader.h"
#include "desktop/textconv.h"
#include "desktop/userfolders.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace gw {

namespace {

// The shipped pictures are decoded once, not at every entry shown.
QImage shipped(const std::string &path)
{
    return shippedPicture(pathText(path));
}

void emptyPanel(DetailsPanel &panel)
{
    // Names are shown as they are, never read as markup.
    panel.name->setTextFormat(Qt::PlainText);
    panel.name->clear();
    panel.birthDate->clear();
    panel.contactLines->clear();
    panel.contactField1->clear();
    panel.contactField2->clear();
    panel.giftIdeas->clear();
    for (QPushButton *button : panel.linkButtons)
        button->setEnabled(false);
    for (std::string &link : panel.keptLinks)
        link.clear();
    panel.keptGiftIdeas.clear();
}

} // namespace

namespace {

constexpr int entryIndexRole = Qt::UserRole + 1;
constexpr int entryNameRole = Qt::UserRole + 2;

} // namespace

void markRow(QTreeWidgetItem *row, const BirthdayList &list, int index)
{
    const std::string &name = list.entries.at(static_cast<std::size_t>(index)).name;
    row->setData(nameColumn, entryIndexRole, index);
    row->setData(nameColumn, entryNameRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

std::optional<int> entryOfRow(const QTreeWidgetItem *row, const BirthdayList &list)
{
    if (!row)
        return std::nullopt;
    bool ok = false;
    const int index = row->data(nameColumn, entryIndexRole).toInt(&ok);
    if (!ok || index < 0 || index >= list.entryCount())
        return std::nullopt;
    const std::string &name = list.entries[static_cast<std::size_t>(index)].name;
    if (row->data(nameColumn, entryNameRole).toByteArray() !=
        QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size())))
        return std::nullopt;
    return index;
}

std::optional<int> entryOfSelectedRow(const QTreeWidget *rows, const BirthdayList &list)
{
    const QList<QTreeWidgetItem *> selected = rows ? rows->selectedItems() : QList<QTreeWidgetItem *>();
    if (selected.isEmpty())
        return std::nullopt;
    return entryOfRow(selected.first(), list);
}

void fillDetailsPanel(DetailsPanel &panel, const SetPicture &setPicture, const BirthdayEntry *entry,
                      const std::string &programFolder)
{
    emptyPanel(panel);
    ++panel.pictureRequest;
    const QImage defaultPicture = shipped(DataLayout::ofProgramFolder(programFolder).defaultPicture());
    setPicture(defaultPicture);
    if (!entry)
        return;

    if (panel.fieldFont) {
        for (QLineEdit *field : {panel.birthDate, panel.contactField1, panel.contactField2, panel.giftIdeas})
            field->setFont(*panel.fieldFont);
        panel.contactLines->setFont(*panel.fieldFont);
        panel.fieldFont.reset();
    }
    panel.name->setText(toQt(entry->name));
    panel.birthDate->setText(toQt(shownBirthDate(*entry)));
    panel.contactLines->setPlainText(toQt(entry->contactLine1) + u'\n' + toQt(entry->contactLine2) + u'\n' +
                                     toQt(entry->contactLine3));
    panel.contactField1->setText(toQt(entry->contactField1));
    panel.contactField2->setText(toQt(entry->contactField2));
    panel.giftIdeas->setText(toQt(entry->giftIdeas));
    // Long texts show their beginning.
    for (QLineEdit *field : {panel.birthDate, panel.contactField1, panel.contactField2, panel.giftIdeas})
        field->setCursorPosition(0);

    panel.keptLinks = {entry->facebookLink, entry->googlePlusLink, entry->twitterLink};
    panel.keptGiftIdeas = entry->giftIdeas;
    for (std::size_t k = 0; k < panel.linkButtons.size(); ++k)
        panel.linkButtons[k]->setEnabled(!panel.keptLinks[k].empty());

    if (entry->picturePath.empty())
        return setPicture(defaultPicture);
    const DataLayout data = DataLayout::ofProgramFolder(programFolder);
    const bool listed = fileListedExactly(entry->picturePath);
    const PictureChoice choice = choosePicture(entry->picturePath, listed);
    if (choice != PictureChoice::Own)
        return setPicture(shipped(pictureFile(choice, entry->picturePath, data)));
    // The panel shows the default picture until the decode ends; one that does
    // not decode, or not in time, shows as missing.
    const unsigned request = ++panel.pictureRequest;
    const std::string missing = pictureFile(PictureChoice::NotExisting, entry->picturePath, data);
    loadPictureLater(panel.name, pathText(entry->picturePath),
                     [&panel, request, setPicture, missing](std::optional<QImage> picture) {
                         if (panel.pictureRequest != request)
                             return;
                         setPicture(picture && !picture->isNull() ? *picture : shipped(missing));
                     });
}

void fillDetailsPanel(DetailsPanel &panel, const SetPicture &setPicture, const QTreeWidget *rows,
                      const BirthdayList &list, const std::string &programFolder)
{
    const std::optional<int> index = entryOfSelectedRow(rows, list);
    fillDetailsPanel(panel, setPicture, index ? &list.entries[static_cast<std::size_t>(*index)] : nullptr,
                     programFolder);
}

} // namespace gw
