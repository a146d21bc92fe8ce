#pragma once
// Address-book import and calendar export for the windows and the command
// line: reading the file, the texts of the preview, adding the chosen
// entries with their pictures, and writing the calendar.

#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "core/language.h"
#include "formats/contactmapping.h"
#include "formats/vcard.h"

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

} // namespace gw
