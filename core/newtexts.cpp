// The English texts of the language file's lines from 108 on, compiled in so that a
// language file written before a text existed still shows something readable.
// Keep each text the same as its line in data/language/English.txt.

#include "language.h"

#include <algorithm>
#include <utility>

namespace gw {

namespace {

struct NewText {
    Text text;
    const char *english;
};

constexpr NewText compiledTexts[] = {
    {Text::ImportContactsAction, "Import contacts (vCard)…"},
    {Text::ExportCalendarAction, "Export calendar (iCalendar)…"},
    {Text::ImportOpenTitle, "Choose an address book file"},
    {Text::ImportFileFilter, "vCard address books"},
    {Text::AllFilesFilter, "All files"},
    {Text::ImportPreviewTitle, "Import contacts"},
    {Text::ImportColumnDate, "Date of birth"},
    {Text::ImportColumnOutcome, "What happens"},
    {Text::ImportStatusNew, "new"},
    {Text::ImportStatusAlready, "already in the list"},
    {Text::ImportStatusNoYear, "no year of birth"},
    {Text::ImportStatusNoDate, "no usable date"},
    {Text::ImportStatusListFull, "list full"},
    {Text::ImportStatusUnreadable, "could not be read"},
    {Text::ImportSummary, "%1 cards, %2 with a birthday: %3 ticked for import."},
    {Text::ImportButton, "Import"},
    {Text::ImportDone, "%1 birthdays imported, %2 left out."},
    {Text::ImportPicturesFailed, "%1 pictures could not be read; those entries have none."},
    {Text::ImportNotVCard, "The file is not a vCard address book."},
    {Text::ImportUnreadable, "The file cannot be read."},
    {Text::ImportEmpty, "The file is empty."},
    {Text::ImportTooLarge, "The file is larger than 20 MiB."},
    {Text::ImportNoBirthdays, "The file holds no card with a birthday."},
    {Text::ImportQuestion, "Import the ticked birthdays? [y/N]"},
    {Text::ImportRefusedWhileOpen, "Gladwick is open: close its window first, then import."},
    {Text::ExportSaveTitle, "Export the birthdays as a calendar"},
    {Text::ExportFileFilter, "iCalendar calendars"},
    {Text::ExportEventSummary, "%1's birthday"},
    {Text::ExportDone, "%1 birthdays exported to %2."},
    {Text::ExportSkipped, "%1 entries left out: their date is not a real date."},
    {Text::ExportFailed, "The calendar could not be written to %1."},
    {Text::BelatedRemindersAction, "Remind me of birthdays I missed"},
    {Text::UpcomingToday, "today"},
    {Text::UpcomingTomorrow, "tomorrow"},
    {Text::UpcomingInDays, "in %1 days"},
    {Text::UpcomingTurns, "%1 turns %2"},
    {Text::BelatedYesterday, "The birthday was yesterday."},
    {Text::BelatedDaysAgo, "The birthday was %1 days ago."},
    {Text::BelatedAgeLabel, "Turned"},
    {Text::MonthShortJanuary, "Jan"},
    {Text::MonthShortFebruary, "Feb"},
    {Text::MonthShortMarch, "Mar"},
    {Text::MonthShortApril, "Apr"},
    {Text::MonthShortMay, "May"},
    {Text::MonthShortJune, "Jun"},
    {Text::MonthShortJuly, "Jul"},
    {Text::MonthShortAugust, "Aug"},
    {Text::MonthShortSeptember, "Sep"},
    {Text::MonthShortOctober, "Oct"},
    {Text::MonthShortNovember, "Nov"},
    {Text::MonthShortDecember, "Dec"},
    {Text::CommandNoSettings,
     "Gladwick has not been started yet (no settings in %1): start it once with the command gladwick."},
    {Text::CommandSettingsUnreadable, "The settings cannot be read: %1"},
    {Text::CommandNoList,
     "There is no birthday list yet (%1): start Gladwick once with the command gladwick."},
    {Text::CommandListUnreadable, "The birthday list cannot be read: %1"},
    {Text::SyncAction, "Address book sync…"},
    {Text::SyncWindowTitle, "Address book sync"},
    {Text::SyncServerLabel, "Server address:"},
    {Text::SyncUserLabel, "User name:"},
    {Text::SyncPasswordLabel, "Password:"},
    {Text::SyncPlainHttp, "Allow plain http (unencrypted) to this server"},
    {Text::SyncFindBooks, "Find address books"},
    {Text::SyncBooksLabel, "Address book:"},
    {Text::SyncAuto, "Sync at start and close"},
    {Text::SyncNow, "Sync now"},
    {Text::SyncClose, "Close"},
    {Text::SyncNoSecretStore,
     "The desktop has no secret store: the password is kept only until Gladwick ends."},
    {Text::SyncFinding, "Looking for address books…"},
    {Text::SyncFound, "Address books found: %1"},
    {Text::SyncNoBooks, "No address book found: \"Sync now\" makes one named \"Birthdays\"."},
    {Text::SyncRunning, "Syncing…"},
    {Text::SyncDone,
     "Synced: %1 new and %2 changed here, %3 new and %4 changed on the server; birthdays removed: %5."},
    {Text::SyncConflicts,
     "%1 conflicts: the server's values were kept, Gladwick's are in conflicts.txt beside the list."},
    {Text::SyncFailed, "The sync failed, nothing was changed: %1"},
    {Text::SyncMassRemoval, "This sync would remove %1 birthdays. Remove them?"},
    {Text::SyncNeedsServer, "Enter the server address and the user name first."},
    {Text::SyncTitleRunning, "syncing…"},
    {Text::SyncSkipped, "%1 cards could not be read or were refused and were left out."},
    {Text::SyncWrongPassword, "The user name or password is wrong."},
    {Text::SyncFaultUnreachable, "The server %1 cannot be reached."},
    {Text::SyncFaultTimeout, "The server %1 did not answer in time."},
    {Text::SyncFaultTlsUntrusted, "The certificate of %1 is not trusted: nothing was sent to it."},
    {Text::SyncFaultPlainHttp,
     "%1 is addressed over plain http, which is not encrypted: allow plain http to this server first."},
    {Text::SyncFaultForbidden, "The server %1 refuses access to the address book."},
    {Text::SyncFaultBookGone,
     "The address book is no longer on the server %1: look for the address books again."},
    {Text::SyncFaultChangedMeanwhile, "A card was changed on the server at the same time: sync again."},
    {Text::SyncFaultTooLarge, "The answer of %1 is larger than 20 MiB and was refused."},
    {Text::SyncFaultCardRefused, "The server %1 refused a card (HTTP %2)."},
    {Text::SyncFaultBadAnswer, "The server %1 does not answer as an address-book server does."},
    {Text::SyncFaultHttpStatus, "The server %1 answered with HTTP status %2."},
    {Text::SyncFaultLocalFile,
     "The list, the sync state or conflicts.txt cannot be read or written on this computer."},
    {Text::SyncPasswordRefused, "The server refused the password: enter it again."},
    {Text::SyncPasswordNeeded, "Enter the password: none is kept for this account."},
    {Text::SyncAnotherRunning, "Another sync of this birthday list is running."},
    {Text::SyncTitleFailed, "not synced"},
    {Text::SyncStoppedPartWay, "The sync stopped part-way, the rest follows next time: %1"},
    {Text::RestoreBackupAction, "Restore a backup…"},
    {Text::UndoAction, "Undo"},
    {Text::RestoreWindowTitle, "Restore a backup"},
    {Text::BackupDateColumn, "Date"},
    {Text::BackupTimeColumn, "Time"},
    {Text::BackupPeopleColumn, "People"},
    {Text::BackupUnreadable, "cannot be read"},
    {Text::RestoreButton, "Restore"},
    {Text::BackupRestored, "The list holds the %1 people of the backup again."},
    {Text::RestoreOffer, "Do you want to restore the list from a backup?"},
    {Text::NoBackups, "There are no backups of the list yet."},
    {Text::BackupNotRead, "The backup could not be read."},
    {Text::AddressNotOpened, "No program could open this address. Is a web browser set up? The address:"},
    // birthdays without a year
    {Text::YearUnknownCheckBox, "Year unknown"},
    // Reminder's daily run and the day's turn
    {Text::ShowRemindersAction, "Show today's reminders"},
    {Text::NoRemindersNow, "There are no reminders to show now."},
    {Text::ReminderNotStarted, "Gladwick Reminder could not be started."},
    // data safety
    {Text::ExportNotAFile,
     "Only a file can take the calendar, and %1 is none (a folder, a pipe or a device)."},
    {Text::BackupNotWrittenQuestion,
     "No backup of the list could be written (is the disk full?). Go on without one?"},
    {Text::BackupNotWrittenImport, "No backup of the list could be written, so nothing was imported; with "
                                   "--without-backup the import goes on without one."},
    {Text::BackupEmpty, "empty"},
    {Text::BackupPeopleTitle, "People in this backup:"},
    {Text::BackupDifference, "Compared with the list now: %1 more, %2 fewer, %3 changed."},
    {Text::RestoreQuestion, "Replace the list of %1 people with this backup of %2 people?"},
    {Text::RestoreAtStartQuestion, "Replace the unreadable list with this backup of %1 people?"},
    {Text::BackupHoldsNobody, "This backup holds nobody."},
    {Text::CloseSaveFailed, "The birthday list could not be saved (is the disk full, or the folder "
                            "read-only?). Try again? With No it is kept in a rescue file instead."},
    {Text::RescueWritten, "The birthday list was kept in %1. Gladwick takes it in at its next start."},
    {Text::RescueFound, "When Gladwick last ended, the list could not be saved and was kept in a rescue "
                        "file. Restore takes it in; Close keeps it among the backups."},
    {Text::FieldsCut, "Some texts were longer than the list keeps (1 KiB for a name, 64 KiB for gift ideas "
                      "and contact lines) and were cut."},
    {Text::ImportFieldsCut, "%1 of them had texts longer than the list keeps; those were cut."},
    // the keyboard and screen readers
    // languages
    {Text::DateForm, "%1 %2 %3"},
    {Text::DayMonthForm, "%1 %2"},
    {Text::ImportSummaryOne, "%1 card, %2 with a birthday: %3 ticked for import."},
    {Text::ImportSummaryFew, "%1 cards, %2 with a birthday: %3 ticked for import."},
    {Text::ImportDoneOne, "%1 birthday imported, %2 left out."},
    {Text::ImportDoneFew, "%1 birthdays imported, %2 left out."},
    {Text::ImportPicturesFailedOne, "%1 picture could not be read; that entry has none."},
    {Text::ImportPicturesFailedFew, "%1 pictures could not be read; those entries have none."},
    {Text::ExportDoneOne, "%1 birthday exported to %2."},
    {Text::ExportDoneFew, "%1 birthdays exported to %2."},
    {Text::ExportSkippedOne, "%1 entry left out: its date is not a real date."},
    {Text::ExportSkippedFew, "%1 entries left out: their date is not a real date."},
    {Text::SyncConflictsOne,
     "%1 conflict: the server's value was kept, Gladwick's is in conflicts.txt beside the list."},
    {Text::SyncConflictsFew,
     "%1 conflicts: the server's values were kept, Gladwick's are in conflicts.txt beside the list."},
    {Text::SyncSkippedOne, "%1 card could not be read or was refused and was left out."},
    {Text::SyncSkippedFew, "%1 cards could not be read or were refused and were left out."},
    {Text::BackupRestoredOne, "The list holds the %1 person of the backup again."},
    {Text::BackupRestoredFew, "The list holds the %1 people of the backup again."},
    {Text::SyncMassRemovalOne, "This sync would remove %1 birthday. Remove it?"},
    {Text::SyncMassRemovalFew, "This sync would remove %1 birthdays. Remove them?"},
    // printing, the vCard and CSV exports
    {Text::PrintAction, "Print the birthday calendar…"},
    {Text::ExportContactsAction, "Export contacts (vCard)…"},
    {Text::ExportTableAction, "Export the list (CSV)…"},
    {Text::PrintWindowTitle, "Print the birthday calendar"},
    {Text::PrintCalendarLayout, "Calendar: one page for each month"},
    {Text::PrintListLayout, "List: everyone by date, with their age"},
    {Text::PrintButton, "Print…"},
    {Text::SavePdfButton, "Save as PDF…"},
    {Text::PdfFileFilter, "PDF documents"},
    {Text::PrintPageNumber, "Page %1 of %2"},
    {Text::PrintAgeColumn, "Age in %1"},
    {Text::ExportContactsTitle, "Export the contacts as vCard"},
    {Text::ExportTableTitle, "Export the list as a CSV table"},
    {Text::TableFileFilter, "CSV tables"},
    {Text::TableRemindArmedColumn, "Reminder not yet dismissed"},
    {Text::PdfWritten, "The birthday calendar was written to %1."},
    {Text::ExportEntriesDone, "%1 entries exported to %2."},
    {Text::ExportNotWritten, "%1 could not be written."},
    {Text::ExportNotRegularFile, "%1 is not a regular file: nothing was written to it."},
    {Text::PrintFailed, "The birthday calendar could not be printed."},
    // the address-book sync in the field
    {Text::SyncStateUnreadable,
     "The sync state (which entry belongs to which card) cannot be read; it is kept as it was, with a copy "
     "beside it. \"Start over\" in the \"Address book sync\" window pairs the entries and the cards anew; "
     "birthdays deleted here since the last sync may come back then."},
    {Text::SyncStartOver, "Start over"},
    {Text::SyncNotPushed,
     "%1 changes could not be sent to the server: they are tried again at the next sync."},
    {Text::SyncFaultNoBookHere, "The server %1 has no address book at this address."},
    {Text::SyncFaultOtherServer,
     "The server %1 points to another server, %2: the password was not sent there. Set that address up "
     "to sync with it."},
    {Text::SyncFaultTooSlow, "The server %1 answered too slowly."},
};

struct CompiledTable {
    std::vector<std::pair<int, std::string>> texts; // by line index
    std::vector<Text> inOrder;

    CompiledTable()
    {
        for (const NewText &t : compiledTexts)
            texts.emplace_back(lineIndexOf(t.text), t.english);
        std::sort(texts.begin(), texts.end());
        for (const auto &[line, english] : texts)
            inOrder.push_back(static_cast<Text>(line));
    }
};

const CompiledTable &compiled()
{
    static const CompiledTable table;
    return table;
}

} // namespace

const std::string &englishText(Text t)
{
    static const std::string empty;
    const auto &texts = compiled().texts;
    const auto found = std::lower_bound(texts.begin(), texts.end(), lineIndexOf(t),
                                        [](const auto &entry, int line) { return entry.first < line; });
    return found != texts.end() && found->first == lineIndexOf(t) ? found->second : empty;
}

const std::vector<Text> &newTexts()
{
    return compiled().inOrder;
}

} // namespace gw
