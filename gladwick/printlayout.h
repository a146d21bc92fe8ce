#pragma once
// The printed birthday calendar and birthday list: pages painted on any paged
// device (a PDF writer, a printer) without widgets, so that the print dialog,
// "Save as PDF" and gladwick --print-pdf give the same pages.

#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "core/language.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPageSize>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

class QPagedPaintDevice;

namespace gw {

enum class PrintLayout {
    Calendar, // a perpetual calendar: one page a month, its days in rows
    List,     // everyone by month and day, with the age reached this year
};

struct PrintedPerson {
    QString name;
    int month = 1; // 1 to 12
    int day = 1;   // a day of that month in a leap year
    std::optional<int> year;
    std::optional<int> ageThisYear;
    QImage photo; // null for none; square, printPhotoPixels a side
};

struct PrintJob {
    PrintLayout layout = PrintLayout::Calendar;
    std::vector<PrintedPerson> people; // by month, then day, then list order
    std::array<QString, 12> monthNames;
    QString dayTitle, nameTitle, yearTitle, ageTitle; // the list's column titles
    QString pageNumber;                               // "%1 of %2"
    QColor accent;                                    // the rules
};

// A calendar row shows its photos about 7 mm high: some 230 dpi.
inline constexpr int printPhotoPixels = 64;

// The entries in print order. Each is printed on the day its birthday is
// counted in a leap year: an impossible stored day on its month's last, as
// the countdown has it. Photos are the entries' own pictures, for the
// calendar only.
PrintJob printJob(const BirthdayList &list, PrintLayout layout, const LanguageTable &language,
                  const std::string &languageName, const QColor &accent, const CalendarDate &today);

// The month names of a language file's language, from the locale (the
// language files hold only short ones); the system's for a language that
// ships without a known locale.
std::array<QString, 12> printMonthNames(const std::string &languageName);

// The paper: Letter where the locale's paper (LC_PAPER) is Letter, else A4;
// for a printer, Letter when its own paper is a US size, else A4.
QPageSize localePaperSize();
QPageSize printPaperFor(const QPageSize &printersPaper);

// Portrait, the paper and the margins of the pages.
void setUpPages(QPagedPaintDevice &device, const QPageSize &paper);
// Every page of the job on the device, set up before. False when painting
// could not start or a page could not be added.
bool paintPages(QPagedPaintDevice &device, const PrintJob &job);
// The job as a PDF with its fonts embedded; empty when it could not be made.
QByteArray pdfDocument(const PrintJob &job, const QPageSize &paper);

} // namespace gw
