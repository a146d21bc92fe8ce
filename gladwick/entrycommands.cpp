// The entry editor and the details panel as the main window's commands use them.
#include "desktop/desktopservices.h"
#include "desktop/textconv.h"
#include "gladwick/entrydetails.h"
#include "gladwick/entryeditor.h"

#include <QTreeWidget>

namespace gw {

void showEntryDetails(MainWindow &window, const QTreeWidget *rows, const BirthdayList &list,
                      const std::string &programFolder)
{
    // The layout scales the new picture into its square.
    const SetPicture setPicture = [&window](const QImage &picture) {
        window.setDetailsPicture(picture);
        window.layoutMainWindow();
    };
    fillDetailsPanel(window.details(), setPicture, rows, list, programFolder);
}

void openEntryEditor(MainWindow &window, BirthdayList &list, bool adding, const LanguageTable &language,
                     const Settings &settings, const MainFonts &fonts, DesktopServices &desktop, Clock clock,
                     const std::string &programFolder)
{
    EditorTarget target{adding, -1, window.currentTab()};
    if (adding) {
        if (list.entryCount() >= BirthdayList::capacity) {
            desktop.errorBeep();
            desktop.message(&window, toQt(language.text(Text::ErrorTitle)),
                            toQt(language.text(Text::ListFull)));
            return;
        }
    } else {
        QTreeWidget *rows = window.visibleList();
        if (!rows || rows->topLevelItemCount() == 0)
            return;
        const QList<QTreeWidgetItem *> selected = rows->selectedItems();
        QTreeWidgetItem *row =
            selected.isEmpty() ? rows->topLevelItem(rows->topLevelItemCount() - 1) : selected.first();
        if (selected.isEmpty())
            rows->setCurrentItem(row);
        const std::optional<int> index = findEntryForRow(list, row->text(nameColumn));
        if (!index)
            return;
        target.index = *index;
    }

    EntryEditor editor(list, target, language, settings, fonts, desktop, std::move(clock), &window);
    editor.setSavedHandler([&](int row) {
        window.setCurrentTab(0);
        window.fillAllList();
        QTreeWidget *all = window.list(0);
        if (QTreeWidgetItem *item = all->topLevelItem(row)) {
            all->setCurrentItem(item);
            all->scrollToItem(item);
        }
        showEntryDetails(window, all, list, programFolder);
    });

    // The editor is a child window of the main window: disabling the main
    // window reaches it too, so it is enabled again on its own.
    window.setEnabled(false);
    editor.setEnabled(true);
    editor.exec();
    window.setEnabled(true);
    window.list(0)->setFocus();
}

} // namespace gw
