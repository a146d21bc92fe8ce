#pragma once
// The line-numbered language file: line k holds the text of index k - 1.
// Lines 1 to 107 are the original table, read by every version; texts added
// since live on lines 108 onwards, and each falls back to its English text
// compiled into the program when a file lacks it (an older or third-party
// language file).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// Every line of the language file by its role. The value is the line's index
// (line number - 1); line numbers are a file format, so a value never changes
// once shipped.
enum class Text : int {
    ErrorTitle = 0, // title of every error and warning message box
    FontArial15Missing = 1,
    FontArial8Missing = 2,
    FontArial12Missing = 3,
    SettingsNotWritten = 4,
    ListNotWritten = 5,
    ListUnreadable = 6,
    AutostartFailed = 7,
    UpdateQuestionTitle = 8, // first start: look for new versions at every start?
    UpdateQuestionText = 9,
    TabAll = 10,
    ColumnDay = 11, // list columns 1 to 6
    ColumnMonth = 12,
    ColumnYear = 13,
    ColumnAge = 14,
    ColumnDaysLeft = 15,
    ColumnRemind = 16,
    ColumnName = 17, // list column 0
    TabJanuary = 18, // tabs 1 to 12
    TabFebruary = 19,
    TabMarch = 20,
    TabApril = 21,
    TabMay = 22,
    TabJune = 23,
    TabJuly = 24,
    TabAugust = 25,
    TabSeptember = 26,
    TabOctober = 27,
    TabNovember = 28,
    TabDecember = 29,
    NewEntryTip = 30, // tool tips of the entry buttons
    EditEntryTip = 31,
    DeleteEntryTip = 32,
    MainMenuTitle = 33,
    UpdateCheckAction = 34,
    SoundAction = 35,
    SoundFileAction = 36,
    LeadTimeMenuTitle = 37,
    ReminderGiftHeading = 38,
    EditorHint = 39,
    TwitterLabel = 40,
    AboutAction = 41,
    HelpAction = 42,
    VersionCheckAction = 43,
    Unused44 = 44,
    GooglePlusLabel = 45,
    NewEntryAction = 46,  // also the editor's title when adding
    EditEntryAction = 47, // also the editor's title when changing
    DeleteEntryAction = 48,
    DeleteAllAction = 49,
    ListFull = 50,
    SoundFilterPrefix = 51, // put in front of the first filter's label
    SoundChooserTitle = 52,
    SoundFileNameInvalid = 53,
    AboutTitle = 54,
    AboutFirstHeading = 55,
    AboutSecondHeading = 56,
    AboutWebsiteButton = 57,
    AboutCloseButton = 58,
    NameFrame = 59,
    ContactFrame = 60, // frame of the three contact lines
    FacebookLabel = 61,
    PhoneFrame = 62,       // contactField1
    EditorDateLabels = 63, // behind the day, month and year inputs
    PictureFrame = 64,
    PictureBrowseButton = 65,
    EmailFrame = 66, // contactField2
    RemindCheckBox = 67,
    LinksFrame = 68,
    GiftIdeasFrame = 69,
    CancelButton = 70,
    OkButton = 71,        // the editor's save button and the reminder window's OK
    FutureDateTitle = 72, // this box does not use ErrorTitle
    FutureDateText = 73,
    NameTaken = 74,
    NameEmpty = 75,
    PictureFilterPrefix = 76,
    PictureChooserTitle = 77,
    PictureNotFound = 78,
    PictureFileNameInvalid = 79,
    TakeOverTitle = 80, // followed by the earlier version's tag
    TakeOverText = 81,
    FontArial11Missing = 82,
    FontCourierNew42Missing = 83,
    SoundOutputFailed = 84,
    ReminderTitle = 85,
    Unused86 = 86,
    AgeLabel = 87,
    DismissCheckBox = 88,
    BirthdayToday = 89,
    BirthdayTomorrow = 90,
    BirthdayInDaysBefore = 91, // before the number of days
    BirthdayInDaysAfter = 92,  // after it
    GiftHintWidth = 93,        // number: pixel width of GiftHint
    GiftHint = 94,             // the main window's gift-search link
    ReminderGiftLink = 95,
    Unused96 = 96,
    DateOfBirthLabel = 97,
    ContactButton = 98,         // also the contact window's header
    ReminderGiftLinkWidth = 99, // number: pixel width of ReminderGiftLink
    ColumnDayWidth = 100,       // numbers: pixel widths of list columns 1 to 6
    ColumnMonthWidth = 101,
    ColumnYearWidth = 102,
    ColumnAgeWidth = 103,
    ColumnDaysLeftWidth = 104,
    ColumnRemindWidth = 105,
    Unused106 = 106,

    // Lines 108 to 139: import and export.
    ImportContactsAction = 108 - 1,
    ExportCalendarAction = 109 - 1,
    // "%1", "%2", "%3": the numbers and names put in, in that order.
    ImportOpenTitle = 110 - 1,
    ImportFileFilter = 111 - 1,
    AllFilesFilter = 112 - 1,
    ImportPreviewTitle = 113 - 1,
    ImportColumnDate = 114 - 1,
    ImportColumnOutcome = 115 - 1,
    ImportStatusNew = 116 - 1,
    ImportStatusAlready = 117 - 1,
    ImportStatusNoYear = 118 - 1, // no longer shown: cards without a year are imported
    ImportStatusNoDate = 119 - 1,
    ImportStatusListFull = 120 - 1,
    ImportStatusUnreadable = 121 - 1,
    ImportSummary = 122 - 1,
    ImportButton = 123 - 1,
    ImportDone = 124 - 1,
    ImportPicturesFailed = 125 - 1,
    ImportNotVCard = 126 - 1,
    ImportUnreadable = 127 - 1,
    ImportEmpty = 128 - 1,
    ImportTooLarge = 129 - 1,
    ImportNoBirthdays = 130 - 1,
    ImportQuestion = 131 - 1,
    ImportRefusedWhileOpen = 132 - 1,
    ExportSaveTitle = 133 - 1,
    ExportFileFilter = 134 - 1,
    ExportEventSummary = 135 - 1,
    ExportDone = 136 - 1,
    ExportSkipped = 137 - 1,
    ExportFailed = 138 - 1,
    // Lines 140 to 169: the command line and belated reminders.
    BelatedRemindersAction = 140 - 1,
    UpcomingToday = 141 - 1, // gladwick --upcoming: the days column
    UpcomingTomorrow = 142 - 1,
    UpcomingInDays = 143 - 1,    // %1 the number of days
    UpcomingTurns = 144 - 1,     // %1 the name, %2 the age reached
    BelatedYesterday = 145 - 1,  // the days line of a reminder of a missed birthday
    BelatedDaysAgo = 146 - 1,    // %1 the number of days
    BelatedAgeLabel = 147 - 1,   // before the age reached on that birthday
    MonthShortJanuary = 148 - 1, // the date column, "24 Dec"
    MonthShortFebruary = 149 - 1,
    MonthShortMarch = 150 - 1,
    MonthShortApril = 151 - 1,
    MonthShortMay = 152 - 1,
    MonthShortJune = 153 - 1,
    MonthShortJuly = 154 - 1,
    MonthShortAugust = 155 - 1,
    MonthShortSeptember = 156 - 1,
    MonthShortOctober = 157 - 1,
    MonthShortNovember = 158 - 1,
    MonthShortDecember = 159 - 1,
    CommandNoSettings = 160 - 1, // %1 the settings file; one line on stderr
    CommandSettingsUnreadable = 161 - 1,
    CommandNoList = 162 - 1, // %1 the list file
    CommandListUnreadable = 163 - 1,
    // Lines 170 to 219: address-book sync.
    SyncAction = 170 - 1,
    SyncWindowTitle = 171 - 1,
    SyncServerLabel = 172 - 1,
    SyncUserLabel = 173 - 1,
    SyncPasswordLabel = 174 - 1,
    SyncPlainHttp = 175 - 1,
    SyncFindBooks = 176 - 1,
    SyncBooksLabel = 177 - 1,
    SyncAuto = 178 - 1,
    SyncNow = 179 - 1,
    SyncClose = 180 - 1,
    SyncNoSecretStore = 181 - 1,
    SyncFinding = 182 - 1,
    SyncFound = 183 - 1,
    SyncNoBooks = 184 - 1,
    SyncRunning = 185 - 1,
    SyncDone = 186 - 1,
    SyncConflicts = 187 - 1,
    SyncFailed = 188 - 1,
    SyncMassRemoval = 189 - 1,
    SyncNeedsServer = 190 - 1,
    SyncTitleRunning = 191 - 1,
    SyncSkipped = 192 - 1,
    SyncWrongPassword = 193 - 1,
    // The faults of a sync: %1 the server's host, %2 the HTTP status.
    SyncFaultUnreachable = 194 - 1,
    SyncFaultTimeout = 195 - 1,
    SyncFaultTlsUntrusted = 196 - 1,
    SyncFaultPlainHttp = 197 - 1,
    SyncFaultForbidden = 198 - 1,
    SyncFaultBookGone = 199 - 1,
    SyncFaultChangedMeanwhile = 200 - 1,
    SyncFaultTooLarge = 201 - 1,
    SyncFaultCardRefused = 202 - 1,
    SyncFaultBadAnswer = 203 - 1,
    SyncFaultHttpStatus = 204 - 1,
    SyncFaultLocalFile = 205 - 1,
    SyncPasswordRefused = 206 - 1, // the window and the terminal ask again
    SyncStoppedPartWay = 207 - 1,  // %1 what stopped it
    SyncPasswordNeeded = 208 - 1,
    SyncAnotherRunning = 209 - 1, // the profile's sync lock is held
    SyncTitleFailed = 210 - 1,    // after the main window's title
    // Lines 220 to 239: undo and backups.
    RestoreBackupAction = 220 - 1,
    UndoAction = 221 - 1,
    RestoreWindowTitle = 222 - 1,
    BackupDateColumn = 223 - 1,
    BackupTimeColumn = 224 - 1,
    BackupPeopleColumn = 225 - 1,
    BackupUnreadable = 226 - 1,
    RestoreButton = 227 - 1,
    BackupRestored = 228 - 1,
    RestoreOffer = 229 - 1,
    NoBackups = 230 - 1,
    BackupNotRead = 231 - 1,
    // Lines 240 to 259: messages about the data safety of a running program.
    AddressNotOpened = 259 - 1, // followed by the address that no program opened
    // Lines 260 to 279: birthdays without a year.
    YearUnknownCheckBox = 260 - 1, // the editor's box beside the year
    // Lines 280 to 299: Reminder's daily run and the day's turn.
    ShowRemindersAction = 280 - 1, // first menu: Reminder now, without its logon wait
    NoRemindersNow = 281 - 1,      // that item when no window would show
    ReminderNotStarted = 282 - 1,
    // Lines 300 to 319: data safety: restore preview, field limits, rescue file.
    ExportNotAFile = 300 - 1,
    BackupNotWrittenQuestion = 301 - 1,
    BackupNotWrittenImport = 302 - 1,
    BackupEmpty = 303 - 1,
    BackupPeopleTitle = 304 - 1,
    BackupDifference = 305 - 1,
    RestoreQuestion = 306 - 1,
    RestoreAtStartQuestion = 307 - 1,
    BackupHoldsNobody = 308 - 1,
    CloseSaveFailed = 309 - 1,
    RescueWritten = 310 - 1,
    RescueFound = 311 - 1,
    FieldsCut = 312 - 1,
    ImportFieldsCut = 313 - 1,
    // Lines 320 to 359: the keyboard and screen readers: accessible names, menu mnemonics.
    // Lines 360 to 379: languages: date forms and number-dependent words.
    DateForm = 360 - 1,     // %1 the day, %2 the month's short name, %3 the year
    DayMonthForm = 361 - 1, // the same without the year
    // The forms of a text that counts (%1) for one and for few; the text's own
    // line is the form for many. A language without such a form repeats the plural.
    ImportSummaryOne = 362 - 1,
    ImportSummaryFew = 363 - 1,
    ImportDoneOne = 364 - 1,
    ImportDoneFew = 365 - 1,
    ImportPicturesFailedOne = 366 - 1,
    ImportPicturesFailedFew = 367 - 1,
    ExportDoneOne = 368 - 1,
    ExportDoneFew = 369 - 1,
    ExportSkippedOne = 370 - 1,
    ExportSkippedFew = 371 - 1,
    SyncConflictsOne = 372 - 1,
    SyncConflictsFew = 373 - 1,
    SyncSkippedOne = 374 - 1,
    SyncSkippedFew = 375 - 1,
    BackupRestoredOne = 376 - 1,
    BackupRestoredFew = 377 - 1,
    SyncMassRemovalOne = 378 - 1,
    SyncMassRemovalFew = 379 - 1,
    // Lines 380 to 399: printing, and the vCard and CSV exports.
    PrintAction = 380 - 1,
    ExportContactsAction = 381 - 1,
    ExportTableAction = 382 - 1,
    PrintWindowTitle = 383 - 1,
    PrintCalendarLayout = 384 - 1,
    PrintListLayout = 385 - 1,
    PrintButton = 386 - 1,
    SavePdfButton = 387 - 1,
    PdfFileFilter = 388 - 1,
    PrintPageNumber = 389 - 1, // %1 the page, %2 the pages
    PrintAgeColumn = 390 - 1,  // %1 this year
    ExportContactsTitle = 391 - 1,
    ExportTableTitle = 392 - 1,
    TableFileFilter = 393 - 1,
    TableRemindArmedColumn = 394 - 1, // the CSV column of remindArmed
    PdfWritten = 395 - 1,             // %1 the file
    ExportEntriesDone = 396 - 1,      // %1 the number, %2 the file
    ExportNotWritten = 397 - 1,       // %1 the file
    ExportNotRegularFile = 398 - 1,   // %1 the path
    PrintFailed = 399 - 1,
    // Lines 400 to 419: the address-book sync in the field. 420 on: free.
    SyncStateUnreadable = 400 - 1, // the sync stopped; the window offers to start over
    SyncStartOver = 401 - 1,       // the sync window's button for it
    SyncNotPushed = 416 - 1,       // %1 how many changes the server did not take
    SyncFaultNoBookHere = 417 - 1,
    SyncFaultOtherServer = 418 - 1, // %1 the server set up, %2 the other one
    SyncFaultTooSlow = 419 - 1,
};

// The index of a text's line, and the text of list column c (0 the name, 1 to 6) or tab t (0 to 12).
constexpr int lineIndexOf(Text t)
{
    return static_cast<int>(t);
}
constexpr Text columnTitle(int column)
{
    return column == 0 ? Text::ColumnName : static_cast<Text>(lineIndexOf(Text::ColumnDay) + column - 1);
}
constexpr Text columnWidth(int column) // columns 1 to 6
{
    return static_cast<Text>(lineIndexOf(Text::ColumnDayWidth) + column - 1);
}
constexpr Text tabTitle(int tab)
{
    return tab == 0 ? Text::TabAll : static_cast<Text>(lineIndexOf(Text::TabJanuary) + tab - 1);
}

// The English text compiled in for a line from 108 on; empty for others.
const std::string &englishText(Text t);
// The texts from line 108 on that have a compiled English text, in order.
const std::vector<Text> &newTexts();

struct LanguageTable {
    static constexpr int originalLineCount = 107;
    // Lines beyond this are ignored, so a huge file cannot grow the table without end.
    static constexpr int lineCapacity = 1000;

    std::array<std::string, originalLineCount> originalLines;
    std::vector<std::string> laterLines; // line 108 onwards, as far as the file goes
    // The locale the texts are written for ("de", "pt_BR"): it picks the
    // forms of texts that count. Empty for a file not in the languages' table.
    std::string locale;

    // A line of the original table beyond the file's end is empty; a later
    // line that the file lacks or leaves empty is its English text.
    const std::string &text(Text t) const;
    // A width: read by the number-reading rule as a 32-bit value, then
    // taken into 0...maxWidth.
    static constexpr std::int32_t maxWidth = 10000;
    std::int32_t number(Text t) const;
    // A text that counts ("%1 cards"), in the form the language gives for n:
    // its own one or few line where it has one, else the text itself.
    const std::string &counted(Text t, std::int64_t n) const;
    // A date in the windows and on the command line: the date form with the
    // day, the month's short name and the year; without a year, the
    // day-month form.
    std::string date(int day, int month, std::optional<int> year) const;
};

// The forms of a counting text, by the plural rules of the shipped languages:
// one (French and Portuguese count 0 as one), few (Polish 2 to 4, 22 to 24,
// ..., not 12 to 14) and the rest.
enum class PluralForm { One, Few, Many };
PluralForm pluralForm(std::string_view locale, std::int64_t n);

// A date form ("%1 %2 %3": day, month name, year) filled in.
std::string fillDateForm(std::string_view form, int day, std::string_view monthName, std::optional<int> year);

std::optional<LanguageTable> parseLanguage(std::string_view bytes);
// The file's name ("Deutsch.txt") gives the table its locale.
std::optional<LanguageTable> loadLanguage(const std::string &path);

} // namespace gw
