#include "gladwick/printlayout.h"

#include "core/entrypicture.h"
#include "core/files.h"
#include "core/languagecodes.h"
#include "core/textrules.h"
#include "desktop/pictureloader.h"
#include "desktop/textconv.h"
#include "desktop/userfolders.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <langinfo.h>
#include <numeric>

namespace gw {

namespace {

constexpr double marginMm = 12;
constexpr double pointMm = 25.4 / 72;
const QColor ink(20, 20, 20);
const QColor softInk(100, 100, 100);

QFont printFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The photo cut to a square from its middle, as the row shows it.
QImage printedPhoto(const std::string &picturePath)
{
    if (picturePath.empty() ||
        choosePicture(picturePath, fileListedExactly(picturePath)) != PictureChoice::Own)
        return {};
    const QImage picture = loadPicture(pathText(picturePath), {.displaySide = printPhotoPixels});
    if (picture.isNull())
        return {};
    const int side = std::min(picture.width(), picture.height());
    const QImage square =
        picture.copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    return square.scaled(printPhotoPixels, printPhotoPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// Measures in device pixels for millimetres on the page.
struct Page {
    double width = 0; // the area inside the margins
    double height = 0;
    double mm = 1; // pixels a millimetre
    QPagedPaintDevice *device = nullptr;

    double textHeight(double points) const { return points * pointMm * mm * 1.25; }
};

// ---- the calendar ----

struct RowItem {
    const PrintedPerson *person = nullptr;
    QString year;
    double nameWidth = 0; // at baseNamePoints
    double yearWidth = 0;
};

constexpr double baseNamePoints = 10;
constexpr double minNamePoints = 4.5;
constexpr int maxRowLines = 4;

struct RowFit {
    int lines = 1;
    double points = baseNamePoints;
    std::size_t shown = 0; // the items drawn; the rest are counted as "+n"
};

struct RowGeometry {
    double lineHeight = 0;
    double photo = 0; // side; 0 without photos
    double gap = 0;   // between items
    double inner = 0; // between an item's photo, name and year
    double scale = 1; // of the widths measured at baseNamePoints
};

RowGeometry rowGeometry(const Page &page, double rowHeight, int lines, double points)
{
    RowGeometry g;
    g.lineHeight = rowHeight / lines;
    g.photo = std::max(0.0, g.lineHeight - 0.8 * page.mm);
    g.scale = points / baseNamePoints;
    g.gap = 4 * page.mm * g.scale;
    g.inner = 1.2 * page.mm * g.scale;
    return g;
}

double itemWidth(const RowItem &item, const RowGeometry &g)
{
    double width = item.nameWidth * g.scale;
    if (!item.person->photo.isNull())
        width += g.photo + g.inner;
    if (!item.year.isEmpty())
        width += g.inner + item.yearWidth * g.scale;
    return width;
}

// The items of each line when they are set one after the other and wrapped.
std::vector<std::vector<std::size_t>> wrapItems(const std::vector<RowItem> &items, const RowGeometry &g,
                                                double width)
{
    std::vector<std::vector<std::size_t>> lines(1);
    double x = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const double w = itemWidth(items[i], g);
        if (!lines.back().empty() && x + g.gap + w > width) {
            lines.emplace_back();
            x = 0;
        }
        x += (lines.back().empty() ? 0 : g.gap) + w;
        lines.back().push_back(i);
    }
    return lines;
}

RowFit fitRow(const Page &page, const std::vector<RowItem> &items, double width, double rowHeight)
{
    RowFit best;
    best.points = 0;
    for (int lines = 1; lines <= maxRowLines; ++lines) {
        const double highest = std::min(baseNamePoints, rowHeight / lines / (pointMm * page.mm * 1.3));
        for (double points = highest; points >= minNamePoints; points -= 0.25) {
            const RowGeometry g = rowGeometry(page, rowHeight, lines, points);
            if (wrapItems(items, g, width).size() <= static_cast<std::size_t>(lines)) {
                if (points > best.points + 0.01)
                    best = {lines, points, items.size()};
                break;
            }
        }
    }
    if (best.points > 0)
        return best;
    // Too many for the row even in small print: as many as fit, and how many more.
    best = {maxRowLines, minNamePoints, items.size()};
    const RowGeometry g = rowGeometry(page, rowHeight, maxRowLines, minNamePoints);
    const double countWidth = 8 * page.mm * g.scale;
    while (best.shown > 0) {
        std::vector<RowItem> shown(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(best.shown));
        if (wrapItems(shown, g, width - countWidth).size() <= static_cast<std::size_t>(maxRowLines))
            break;
        --best.shown;
    }
    return best;
}

void paintRow(QPainter &painter, const Page &page, const std::vector<RowItem> &items, const QRectF &area)
{
    if (items.empty())
        return;
    const RowFit fit = fitRow(page, items, area.width(), area.height());
    const RowGeometry g = rowGeometry(page, area.height(), fit.lines, fit.points);
    const std::vector<RowItem> shown(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(fit.shown));
    const auto lines = wrapItems(shown, g, area.width());
    const QFont nameFont = printFont(fit.points);
    const QFont yearFont = printFont(fit.points * 0.8);
    double y = area.top();
    for (const auto &line : lines) {
        double x = area.left();
        for (const std::size_t i : line) {
            const RowItem &item = shown[i];
            if (!item.person->photo.isNull()) {
                const QRectF photo(x, y + (g.lineHeight - g.photo) / 2, g.photo, g.photo);
                painter.drawImage(photo, item.person->photo);
                x += g.photo + g.inner;
            }
            const QRectF text(x, y, item.nameWidth * g.scale + g.inner, g.lineHeight);
            painter.setFont(nameFont);
            painter.setPen(ink);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.person->name);
            x += item.nameWidth * g.scale;
            if (!item.year.isEmpty()) {
                x += g.inner;
                painter.setFont(yearFont);
                painter.setPen(softInk);
                painter.drawText(QRectF(x, y, item.yearWidth * g.scale + g.inner, g.lineHeight),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.year);
                x += item.yearWidth * g.scale;
            }
            x += g.gap;
        }
        if (&line == &lines.back() && fit.shown < items.size()) {
            painter.setFont(nameFont);
            painter.setPen(softInk);
            painter.drawText(QRectF(x, y, area.right() - x, g.lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("+%1").arg(items.size() - fit.shown));
        }
        y += g.lineHeight;
    }
}

void paintCalendarPage(QPainter &painter, const Page &page, const PrintJob &job, int month,
                       const std::vector<const PrintedPerson *> &people)
{
    const double mm = page.mm;
    const double headHeight = 17 * mm;
    painter.setFont(printFont(30, true));
    painter.setPen(ink);
    painter.drawText(QRectF(0, 0, page.width, headHeight - 2 * mm), Qt::AlignLeft | Qt::AlignBottom,
                     job.monthNames[static_cast<std::size_t>(month - 1)]);
    painter.fillRect(QRectF(0, headHeight, page.width, 0.8 * mm), job.accent);

    const double top = headHeight + 2 * mm;
    const double rowHeight = (page.height - top) / 31;
    const double dayWidth = 11 * mm;
    const QFontMetricsF nameMetrics(printFont(baseNamePoints), page.device);
    const QFontMetricsF yearMetrics(printFont(baseNamePoints * 0.8), page.device);
    const int days = daysInMonth(2000, month);
    std::size_t next = 0;
    for (int day = 1; day <= days; ++day) {
        const double y = top + (day - 1) * rowHeight;
        painter.setFont(printFont(11, true));
        painter.setPen(softInk);
        painter.drawText(QRectF(0, y, dayWidth - 2.5 * mm, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(day));
        std::vector<RowItem> items;
        for (; next < people.size() && people[next]->day == day; ++next) {
            RowItem item;
            item.person = people[next];
            if (item.person->year)
                item.year = QString::number(*item.person->year);
            item.nameWidth = nameMetrics.horizontalAdvance(item.person->name);
            item.yearWidth = yearMetrics.horizontalAdvance(item.year);
            items.push_back(item);
        }
        paintRow(
            painter, page, items,
            QRectF(dayWidth + 1 * mm, y + 0.4 * mm, page.width - dayWidth - 1 * mm, rowHeight - 0.8 * mm));
        painter.fillRect(QRectF(0, y + rowHeight - 0.1 * mm, page.width, 0.2 * mm), job.accent);
    }
    painter.fillRect(QRectF(dayWidth - 0.1 * mm, top, 0.2 * mm, days * rowHeight), job.accent);
}

// ---- the list ----

struct ListLine {
    int month = 0;                         // a month heading
    const PrintedPerson *person = nullptr; // or a person's line
};

constexpr double listPoints = 10;

struct ListMeasures {
    double header = 0; // the column titles on every page
    double heading = 0;
    double row = 0;
    double footer = 0;
};

ListMeasures listMeasures(const Page &page)
{
    return {8 * page.mm, 11 * page.mm, page.textHeight(listPoints) + 1.4 * page.mm, 8 * page.mm};
}

// The lines of each page: a month heading never ends a page.
std::vector<std::vector<ListLine>> listPages(const PrintJob &job, const Page &page)
{
    std::vector<ListLine> lines;
    int month = 0;
    for (const PrintedPerson &person : job.people) {
        if (person.month != month) {
            month = person.month;
            lines.push_back({month, nullptr});
        }
        lines.push_back({0, &person});
    }
    const ListMeasures m = listMeasures(page);
    const double room = page.height - m.header - m.footer;
    std::vector<std::vector<ListLine>> pages(1);
    double used = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool heading = lines[i].person == nullptr;
        const double height = heading ? m.heading + m.row : m.row; // a heading keeps its first row
        if (used + height > room && !pages.back().empty()) {
            pages.emplace_back();
            used = 0;
        }
        used += heading ? m.heading : m.row;
        pages.back().push_back(lines[i]);
    }
    return pages;
}

struct ListColumns {
    QRectF day, name, year, age;
};

ListColumns listColumns(const Page &page, double y, double height)
{
    const double mm = page.mm;
    const double w = page.width;
    return {QRectF(0, y, 10 * mm, height), QRectF(14 * mm, y, w - 60 * mm, height),
            QRectF(w - 44 * mm, y, 18 * mm, height), QRectF(w - 26 * mm, y, 26 * mm, height)};
}

void paintListPage(QPainter &painter, const Page &page, const PrintJob &job,
                   const std::vector<ListLine> &lines, int number, int count)
{
    const double mm = page.mm;
    const ListMeasures m = listMeasures(page);
    const ListColumns titles = listColumns(page, 0, m.header - 1.5 * mm);
    painter.setFont(printFont(9, true));
    painter.setPen(softInk);
    constexpr int bottomLeft = static_cast<int>(Qt::AlignLeft | Qt::AlignBottom);
    constexpr int bottomRight = static_cast<int>(Qt::AlignRight | Qt::AlignBottom);
    painter.drawText(titles.day, bottomRight, job.dayTitle);
    painter.drawText(titles.name, bottomLeft, job.nameTitle);
    painter.drawText(titles.year, bottomLeft, job.yearTitle);
    painter.drawText(titles.age, bottomRight, job.ageTitle);
    painter.fillRect(QRectF(0, m.header - 0.6 * mm, page.width, 0.5 * mm), job.accent);

    const QFont rowFont = printFont(listPoints);
    const QFontMetricsF rowMetrics(rowFont, page.device);
    double y = m.header;
    for (const ListLine &line : lines) {
        if (!line.person) {
            painter.setFont(printFont(14, true));
            painter.setPen(ink);
            painter.drawText(QRectF(0, y, page.width, m.heading - 1.5 * mm), Qt::AlignLeft | Qt::AlignBottom,
                             job.monthNames[static_cast<std::size_t>(line.month - 1)]);
            painter.fillRect(QRectF(0, y + m.heading - 0.9 * mm, page.width, 0.3 * mm), job.accent);
            y += m.heading;
            continue;
        }
        const PrintedPerson &p = *line.person;
        const ListColumns cells = listColumns(page, y, m.row);
        constexpr int middleLeft = static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
        constexpr int middleRight = static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        painter.setFont(rowFont);
        painter.setPen(ink);
        painter.drawText(cells.day, middleRight, QString::number(p.day));
        painter.drawText(cells.name, middleLeft,
                         rowMetrics.elidedText(p.name, Qt::ElideRight, cells.name.width()));
        painter.setPen(softInk);
        if (p.year)
            painter.drawText(cells.year, middleLeft, QString::number(*p.year));
        if (p.ageThisYear)
            painter.drawText(cells.age, middleRight, QString::number(*p.ageThisYear));
        painter.fillRect(QRectF(14 * mm, y + m.row - 0.05 * mm, page.width - 14 * mm, 0.1 * mm),
                         QColor(job.accent.red(), job.accent.green(), job.accent.blue(), 90));
        y += m.row;
    }
    painter.setFont(printFont(8));
    painter.setPen(softInk);
    painter.drawText(QRectF(0, page.height - m.footer, page.width, m.footer),
                     Qt::AlignHCenter | Qt::AlignBottom, job.pageNumber.arg(number).arg(count));
}

} // namespace

std::array<QString, 12> printMonthNames(const std::string &languageName)
{
    const std::string_view code = localeOfLanguage(languageName);
    const QLocale locale = code.empty() ? QLocale::system() : QLocale(toQt(code));
    std::array<QString, 12> names;
    for (int m = 1; m <= 12; ++m) {
        QString name = locale.standaloneMonthName(m, QLocale::LongFormat);
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        names[static_cast<std::size_t>(m - 1)] = name;
    }
    return names;
}

PrintJob printJob(const BirthdayList &list, PrintLayout layout, const LanguageTable &language,
                  const std::string &languageName, const QColor &accent, const CalendarDate &today)
{
    PrintJob job;
    job.layout = layout;
    job.monthNames = printMonthNames(languageName);
    job.dayTitle = toQt(language.text(Text::ColumnDay));
    job.nameTitle = toQt(language.text(Text::ColumnName));
    job.yearTitle = toQt(language.text(Text::ColumnYear));
    job.ageTitle = toQt(language.text(Text::PrintAgeColumn)).arg(today.year);
    job.pageNumber = toQt(language.text(Text::PrintPageNumber));
    job.accent = accent;
    for (const BirthdayEntry &entry : list.entries) {
        PrintedPerson person;
        person.name = toQt(entry.name);
        person.month = static_cast<int>(std::clamp<std::int64_t>(readNumber(entry.birthMonth), 1, 12));
        person.day = static_cast<int>(
            std::clamp<std::int64_t>(readNumber(entry.birthDay), 1, daysInMonth(2000, person.month)));
        person.year = knownYear(entry.birthYear);
        if (person.year && *person.year <= today.year)
            person.ageThisYear = today.year - *person.year;
        if (layout == PrintLayout::Calendar)
            person.photo = printedPhoto(entry.picturePath);
        job.people.push_back(std::move(person));
    }
    std::stable_sort(job.people.begin(), job.people.end(),
                     [](const PrintedPerson &a, const PrintedPerson &b) {
                         return std::pair(a.month, a.day) < std::pair(b.month, b.day);
                     });
    return job;
}

QPageSize localePaperSize()
{
    // glibc gives the paper's measures as the pointer's value.
    const auto height = reinterpret_cast<std::uintptr_t>(nl_langinfo(_NL_PAPER_HEIGHT));
    const auto width = reinterpret_cast<std::uintptr_t>(nl_langinfo(_NL_PAPER_WIDTH));
    return width == 216 && height == 279 ? QPageSize(QPageSize::Letter) : QPageSize(QPageSize::A4);
}

QPageSize printPaperFor(const QPageSize &printersPaper)
{
    switch (printersPaper.id()) {
    case QPageSize::Letter:
    case QPageSize::Legal:
    case QPageSize::Executive:
    case QPageSize::Tabloid:
    case QPageSize::Ledger:
        return QPageSize(QPageSize::Letter);
    default:
        return QPageSize(QPageSize::A4);
    }
}

void setUpPages(QPagedPaintDevice &device, const QPageSize &paper)
{
    device.setPageLayout(QPageLayout(paper, QPageLayout::Portrait,
                                     QMarginsF(marginMm, marginMm, marginMm, marginMm),
                                     QPageLayout::Millimeter));
}

bool paintPages(QPagedPaintDevice &device, const PrintJob &job)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Page page;
    page.device = &device;
    page.width = device.width();
    page.height = device.height();
    page.mm = device.logicalDpiX() / 25.4;

    bool ok = true;
    if (job.layout == PrintLayout::Calendar) {
        std::size_t next = 0;
        for (int month = 1; month <= 12 && ok; ++month) {
            std::vector<const PrintedPerson *> people;
            for (; next < job.people.size() && job.people[next].month == month; ++next)
                people.push_back(&job.people[next]);
            if (month > 1)
                ok = device.newPage();
            if (ok)
                paintCalendarPage(painter, page, job, month, people);
        }
    } else {
        const auto pages = listPages(job, page);
        for (std::size_t i = 0; i < pages.size() && ok; ++i) {
            if (i > 0)
                ok = device.newPage();
            if (ok)
                paintListPage(painter, page, job, pages[i], static_cast<int>(i + 1),
                              static_cast<int>(pages.size()));
        }
    }
    return painter.end() && ok;
}

QByteArray pdfDocument(const PrintJob &job, const QPageSize &paper)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Gladwick"));
        setUpPages(writer, paper);
        if (!paintPages(writer, job))
            return {};
    }
    return bytes;
}

} // namespace gw
