#include "gladwick/entrycommands.h"

#include "desktop/desktopservices.h"
#include "desktop/textconv.h"
#include "gladwick/entryeditor.h"

namespace gw {

bool openEntryEditor(MainWindow &window, BirthdayList &list, bool adding, const LanguageTable &language,
                     const Settings &settings, const MainFonts &fonts, DesktopServices &desktop, Clock clock,
                     EditorResult *result)
{
    EditorTarget target{adding, -1, window.currentTab()};
    if (adding) {
        if (list.entryCount() >= BirthdayList::capacity) {
            desktop.errorBeep();
            desktop.message(&window, toQt(language.text(Text::ErrorTitle)),
                            toQt(language.text(Text::ListFull)));
            return false;
        }
    } else {
        const std::optional<int> row = window.commandRow();
        if (!row)
            return false;
        const std::optional<int> index = window.entryOfRow(*row);
        if (!index)
            return false;
        target.index = *index;
    }

    EntryEditor editor(list, target, language, settings, fonts, desktop, std::move(clock), &window);
    editor.setSavedHandler([&window](int row) { window.selectInAllList(row); });

    // The editor is a child window of the main window: disabling the main
    // window reaches it too, so it is enabled again on its own.
    window.holdForSecondaryWindow(true);
    editor.setEnabled(true);
    const bool saved = editor.exec() == QDialog::Accepted;
    window.holdForSecondaryWindow(false);
    window.focusAllList();
    if (saved && result)
        *result = {editor.storedIndex(), editor.replaced()};
    return saved;
}

} // namespace gw
