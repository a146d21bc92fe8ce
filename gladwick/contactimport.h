#pragma once
// Address-book import and calendar export for the windows and the command
// line: reading the file, the texts of the preview, adding the chosen
// entries with their pictures, and writing the calendar.

#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "core/files.h"
#include "core/language.h"
#include "formats/contactmapping.h"
#include "formats/csvtable.h"
#include "formats/vcard.h"
#include "gladwick/printlayout.h"

#include <QString>
#include <string>
#include <vector>

namespace gw {

struct ContactFile {
    std::optional<Text> error; // the message when the file cannot be taken
    vcard::ParseResult parsed;
};

// Reads and parses a vCard file: regular files only, at most 20 MiB.
ContactFile readContactFile(const std::string &path);

Text statusText(vcard::ImportStatus status);
// "10 Mar 1970", "10 Mar" without a year (the command line's month names); empty without a date.
QString previewDate(const LanguageTable &language, const std::optional<vcard::PartialDate> &date);
QString previewSummary(const LanguageTable &language, const vcard::ImportPlan &plan, int ticked);

struct ImportOutcome {
    int imported = 0;
    int leftOut = 0;                          // listed rows not imported
    int picturesFailed = 0;                   // photos that did not decode or could not be saved
    int fieldsCut = 0;                        // entries with a text cut to the list's limits
    std::vector<std::string> picturesWritten; // their files, to remove when the list is not saved
};

// Appends the chosen rows (indexes into plan.rows, in file order) to the list.
// Each photo is decoded under the picture loader's limits and saved as PNG in
// "pictures" beside the list file; its path goes to picturePath.
ImportOutcome applyImport(BirthdayList &list, const vcard::ImportPlan &plan, const std::vector<int> &rows,
                          const std::string &listFile);
QString importDoneText(const LanguageTable &language, const ImportOutcome &outcome);

struct CalendarExport {
    bool written = false;
    bool notAFile = false; // the path names a folder, a pipe or a device: nothing written
    int exported = 0;
    int skipped = 0;
};

// The calendar writer is a module (it needs libical), looked for in the
// program folder (see programModulePath) unless a path is set here; the next
// export opens it anew.
inline constexpr char calendarModuleName[] = "gladwick-calendar.so";
void setCalendarModule(const QString &path);

// The list as an iCalendar file, replaced atomically; the alarm at the lead
// time. Only a regular file or a new name is written; without the calendar
// module nothing is.
CalendarExport exportCalendarFile(const std::string &path, const BirthdayList &list,
                                  const LanguageTable &language, int leadDays);
QString exportDoneText(const LanguageTable &language, const CalendarExport &result, const QString &path);

// The vCard and CSV exports of the list, and the PDF of the printed calendar.
struct FileExport {
    Status status;    // Done, CannotOpen (not a regular file) or Failed
    int exported = 0; // entries
};

// A card's photo: at most this many pixels on its longer side, as JPEG.
inline constexpr int cardPhotoSide = 256;
std::optional<std::string> cardPhoto(const BirthdayEntry &entry);

// One vCard 3.0 card per entry, written as the sync writes cards, each with its photo.
FileExport exportContactsFile(const std::string &path, const BirthdayList &list);
// The column titles in the user's language, in the list file's field order.
csv::FieldTitles tableTitles(const LanguageTable &language);
FileExport exportTableFile(const std::string &path, const BirthdayList &list, const LanguageTable &language);
// What an export did: doneText when written (ExportEntriesDone: the number and the
// path; PdfWritten: the path), the reason otherwise.
QString fileExportText(const LanguageTable &language, const FileExport &result, const QString &path,
                       Text doneText = Text::ExportEntriesDone);
FileExport writeExport(const std::string &path, std::string_view bytes, int exported);
// The printed pages as a PDF file.
FileExport exportPdfFile(const std::string &path, const PrintJob &job, const QPageSize &paper);

} // namespace gw
