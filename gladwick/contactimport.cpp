#include "gladwick/contactimport.h"

#include "core/files.h"
#include "desktop/pictureloader.h"
#include "desktop/programmodule.h"
#include "desktop/textconv.h"
#include "formats/icalexport.h"

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <set>
#include <system_error>

namespace gw {

namespace {

QString textOf(const LanguageTable &language, Text t)
{
    return toQt(language.text(t));
}

// Opened on the first export.
ModuleFunction &calendarModule()
{
    static ModuleFunction module(calendarModuleName, ical::writeFunctionName, "Calendars cannot be exported");
    return module;
}

} // namespace

ContactFile readContactFile(const std::string &path)
{
    ContactFile file;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) {
        file.error = Text::ImportUnreadable;
        return file;
    }
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > vcard::maxFileBytes) {
        file.error = Text::ImportTooLarge;
        return file;
    }
    const Loaded<std::string> bytes = readFileBytes(path, vcard::maxFileBytes);
    if (!bytes) {
        file.error = Text::ImportUnreadable;
        return file;
    }
    file.parsed = vcard::parse(*bytes);
    switch (file.parsed.error) {
    case vcard::ParseError::None:
    case vcard::ParseError::BadCard: // listed as "could not be read"
        break;
    case vcard::ParseError::Empty:
        file.error = Text::ImportEmpty;
        break;
    case vcard::ParseError::NotVCard:
        file.error = Text::ImportNotVCard;
        break;
    }
    return file;
}

Text statusText(vcard::ImportStatus status)
{
    switch (status) {
    case vcard::ImportStatus::New:
        return Text::ImportStatusNew;
    case vcard::ImportStatus::AlreadyInList:
        return Text::ImportStatusAlready;
    case vcard::ImportStatus::NoUsableDate:
        return Text::ImportStatusNoDate;
    case vcard::ImportStatus::ListFull:
        return Text::ImportStatusListFull;
    case vcard::ImportStatus::CouldNotRead:
        break;
    }
    return Text::ImportStatusUnreadable;
}

QString previewDate(const LanguageTable &language, const std::optional<vcard::PartialDate> &date)
{
    if (!date)
        return {};
    return toQt(language.date(date->day, date->month, date->year));
}

QString previewSummary(const LanguageTable &language, const vcard::ImportPlan &plan, int ticked)
{
    const int withBirthday =
        plan.cardCount - plan.withoutBirthday - plan.count(vcard::ImportStatus::CouldNotRead);
    return toQt(language.counted(Text::ImportSummary, plan.cardCount))
        .arg(plan.cardCount)
        .arg(withBirthday)
        .arg(ticked);
}

ImportOutcome applyImport(BirthdayList &list, const vcard::ImportPlan &plan, const std::vector<int> &rows,
                          const std::string &listFile)
{
    ImportOutcome outcome;
    const std::string listFolder = splitPath(listFile).folder;
    const std::string pictureFolder = joinPath(listFolder, "pictures");
    std::set<std::string> takenHere;
    bool folderReady = false;
    for (int index : rows) {
        if (list.entryCount() >= BirthdayList::capacity)
            break;
        const vcard::ImportRow &row = plan.rows.at(static_cast<std::size_t>(index));
        BirthdayEntry entry = row.entry;
        if (row.photo) {
            const QImage picture = decodePicture(QByteArray(row.photo->data(), qsizetype(row.photo->size())));
            QByteArray png;
            if (!picture.isNull()) {
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                picture.save(&buffer, "PNG");
            }
            if (!folderReady)
                folderReady = ensureFolder(listFolder, "pictures").ok();
            bool saved = false;
            if (!png.isEmpty() && folderReady) {
                const std::string name = vcard::pictureFileName(entry.name, [&](const std::string &n) {
                    return takenHere.count(n) > 0 || folderHasEntry(pictureFolder, n);
                });
                const std::string path = joinPath(pictureFolder, name);
                if (writeFileAtomically(path, std::string_view(png.constData(), std::size_t(png.size())))) {
                    takenHere.insert(name);
                    entry.picturePath = path;
                    outcome.picturesWritten.push_back(path);
                    saved = true;
                }
            }
            if (!saved)
                ++outcome.picturesFailed;
        }
        appendEntry(list, entry);
        ++outcome.imported;
        if (row.fieldsCut)
            ++outcome.fieldsCut;
    }
    outcome.leftOut = static_cast<int>(plan.rows.size()) - outcome.imported;
    return outcome;
}

QString importDoneText(const LanguageTable &language, const ImportOutcome &outcome)
{
    QString text =
        toQt(language.counted(Text::ImportDone, outcome.imported)).arg(outcome.imported).arg(outcome.leftOut);
    if (outcome.picturesFailed > 0)
        text += u'\n' + toQt(language.counted(Text::ImportPicturesFailed, outcome.picturesFailed))
                            .arg(outcome.picturesFailed);
    if (outcome.fieldsCut > 0)
        text += u'\n' + textOf(language, Text::ImportFieldsCut).arg(outcome.fieldsCut);
    return text;
}

CalendarExport exportCalendarFile(const std::string &path, const BirthdayList &list,
                                  const LanguageTable &language, int leadDays)
{
    ical::ExportOptions options;
    options.summaryTemplate = language.text(Text::ExportEventSummary);
    options.alarmTemplate = options.summaryTemplate;
    options.leadDays = leadDays;
    const ical::CalendarData calendar = ical::calendarData(list, options);
    CalendarExport done;
    done.exported = static_cast<int>(calendar.events.size());
    done.skipped = calendar.skipped;
    const auto write = reinterpret_cast<ical::WriteFunction>(calendarModule().get());
    if (!write)
        return done;
    // A rename over a pipe or a device would replace it (as root, /dev/null).
    if (!regularFileOrNewName(path)) {
        done.notAFile = true;
        return done;
    }
    std::string text;
    write(calendar, text);
    done.written = writeFileAtomically(path, text);
    return done;
}

void setCalendarModule(const QString &path)
{
    calendarModule().setPath(path);
}

QString exportDoneText(const LanguageTable &language, const CalendarExport &result, const QString &path)
{
    if (result.notAFile)
        return textOf(language, Text::ExportNotAFile).arg(path);
    if (!result.written)
        return textOf(language, Text::ExportFailed).arg(path);
    QString text = toQt(language.counted(Text::ExportDone, result.exported)).arg(result.exported).arg(path);
    if (result.skipped > 0)
        text += u'\n' + toQt(language.counted(Text::ExportSkipped, result.skipped)).arg(result.skipped);
    return text;
}

} // namespace gw
