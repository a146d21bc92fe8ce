#include "gladwick/contactimport.h"

#include "core/entrypicture.h"
#include "core/files.h"
#include "desktop/pictureloader.h"
#include "desktop/programmodule.h"
#include "desktop/textconv.h"
#include "desktop/userfolders.h"
#include "formats/icalexport.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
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

std::optional<std::string> cardPhoto(const BirthdayEntry &entry)
{
    const std::string &path = entry.picturePath;
    if (path.empty() || choosePicture(path, fileListedExactly(path)) != PictureChoice::Own)
        return std::nullopt;
    QImage picture = loadPicture(pathText(path), {.displaySide = cardPhotoSide});
    if (picture.isNull())
        return std::nullopt;
    if (std::max(picture.width(), picture.height()) > cardPhotoSide)
        picture = picture.scaled(cardPhotoSide, cardPhotoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32)))
        return std::nullopt;
    return jpeg.toStdString();
}

FileExport writeExport(const std::string &path, std::string_view bytes, int exported)
{
    FileExport result;
    result.status = writeExportFile(path, bytes);
    result.exported = exported;
    return result;
}

FileExport exportPdfFile(const std::string &path, const PrintJob &job, const QPageSize &paper)
{
    const QByteArray pdf = pdfDocument(job, paper);
    if (pdf.isEmpty())
        return {{StatusCode::Failed, path}, 0};
    return writeExport(path, std::string_view(pdf.constData(), std::size_t(pdf.size())),
                       static_cast<int>(job.people.size()));
}

FileExport exportContactsFile(const std::string &path, const BirthdayList &list)
{
    std::string text;
    for (const BirthdayEntry &entry : list.entries) {
        const std::optional<std::string> photo = cardPhoto(entry);
        text += vcard::write(vcard::cardFromEntry(entry, {}, photo ? &*photo : nullptr, "JPEG"));
    }
    return writeExport(path, text, list.entryCount());
}

csv::FieldTitles tableTitles(const LanguageTable &language)
{
    // The editor's labels, without the colon some of them end in.
    const auto title = [&](Text t) {
        std::string text = language.text(t);
        while (!text.empty() && (text.back() == ':' || text.back() == ' '))
            text.pop_back();
        return text;
    };
    const std::string address = title(Text::ContactFrame);
    return {title(Text::ColumnName),
            title(Text::ColumnDay),
            title(Text::ColumnMonth),
            title(Text::ColumnYear),
            title(Text::ColumnRemind),
            title(Text::TableRemindArmedColumn),
            title(Text::PictureFrame),
            title(Text::PhoneFrame),
            title(Text::EmailFrame),
            address + " 1",
            address + " 2",
            address + " 3",
            title(Text::FacebookLabel),
            title(Text::GooglePlusLabel),
            title(Text::TwitterLabel),
            title(Text::GiftIdeasFrame)};
}

FileExport exportTableFile(const std::string &path, const BirthdayList &list, const LanguageTable &language)
{
    return writeExport(path, csv::listTable(list, tableTitles(language)), list.entryCount());
}

QString fileExportText(const LanguageTable &language, const FileExport &result, const QString &path,
                       Text doneText)
{
    if (result.status.ok() && doneText == Text::PdfWritten)
        return textOf(language, doneText).arg(path);
    if (result.status.ok())
        return textOf(language, doneText).arg(result.exported).arg(path);
    if (result.status.code == StatusCode::CannotOpen)
        return textOf(language, Text::ExportNotRegularFile).arg(path);
    return textOf(language, Text::ExportNotWritten).arg(path);
}

} // namespace gw
