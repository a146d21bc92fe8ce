#include "gladwick/contactcommands.h"

#include "core/backups.h"
#include "core/duerule.h"
#include "core/files.h"
#include "core/settings.h"
#include "desktop/colours.h"
#include "desktop/singleinstance.h"
#include "desktop/textconv.h"
#include "desktop/userfolders.h"
#include "gladwick/contactimport.h"

#include <istream>
#include <ostream>
#include <unistd.h>

namespace gw {

namespace {

struct Profile {
    ProfileLayout layout;
    Settings settings;
    LanguageTable language;
};

QString textOf(const LanguageTable &language, Text t)
{
    return toQt(language.text(t));
}

std::string bytesOf(const QString &text)
{
    return text.toStdString();
}

// Settings and language as Gladwick would read them; the English file when the
// settings name none that can be read, so messages are never empty.
std::optional<Profile> loadProfile(const ContactCommand &command)
{
    Profile profile;
    profile.layout = resolveProfile(command.programFolder);
    const DataLayout data = DataLayout::ofProgramFolder(command.programFolder);
    const auto settings = loadSettings(profile.layout.settingsFile());
    std::optional<LanguageTable> language;
    if (settings) {
        profile.settings = *settings;
        const std::string &name = profile.settings[Settings::LanguageName];
        if (isPlainFileName(name))
            language = loadLanguage(data.languageFile(name));
    }
    if (!language)
        language = loadLanguage(data.languageFile("English"));
    if (language)
        profile.language = *language;
    if (!settings) {
        *command.err << "gladwick: "
                     << bytesOf(textOf(profile.language, Text::CommandNoSettings)
                                    .arg(pathText(profile.layout.settingsFile())))
                     << '\n';
        return std::nullopt;
    }
    return profile;
}

std::optional<BirthdayList> loadProfileList(const ContactCommand &command, const Profile &profile)
{
    const std::string path = profile.layout.listFile();
    if (!fileListedExactly(path)) {
        *command.err << "gladwick: "
                     << bytesOf(textOf(profile.language, Text::CommandNoList).arg(pathText(path))) << '\n';
        return std::nullopt;
    }
    Loaded<BirthdayList> list = loadList(path);
    if (!list) {
        *command.err << "gladwick: "
                     << bytesOf(textOf(profile.language, Text::CommandListUnreadable).arg(pathText(path)))
                     << '\n';
        return std::nullopt;
    }
    return *list;
}

void printPreview(std::ostream &out, const LanguageTable &language, const vcard::ImportPlan &plan)
{
    qsizetype nameWidth = 0;
    qsizetype dateWidth = 0;
    for (const vcard::ImportRow &row : plan.rows) {
        nameWidth = std::max(nameWidth, toQt(row.entry.name).size());
        dateWidth = std::max(dateWidth, previewDate(language, row.date).size());
    }
    for (const vcard::ImportRow &row : plan.rows) {
        const bool ticked = row.status == vcard::ImportStatus::New;
        out << (ticked ? "[x] " : "[ ] ")
            << bytesOf(toQt(row.entry.name).leftJustified(nameWidth) + QStringLiteral("  ") +
                       previewDate(language, row.date).leftJustified(dateWidth) + QStringLiteral("  ") +
                       textOf(language, statusText(row.status)))
            << '\n';
    }
    out << bytesOf(previewSummary(language, plan, plan.count(vcard::ImportStatus::New))) << '\n';
}

bool saidYes(std::string answer)
{
    while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' '))
        answer.pop_back();
    const QString a = QString::fromStdString(answer).trimmed().toLower();
    // Yes in every shipped language, as each language's question offers it.
    static const QStringList yes{"y", "yes", "j", "ja", "o", "oui", "s", "si", "sí", "sì", "sim", "t", "tak"};
    return yes.contains(a);
}

} // namespace

int runImportCommand(const ContactCommand &command)
{
    std::optional<Profile> profile = loadProfile(command);
    if (!profile)
        return 1;
    // The window holds the list in memory and would write over the import:
    // the instance lock is held while importing, so none starts meanwhile.
    SingleInstance instance;
    if (instance.claim() == SingleInstance::Claim::Running) {
        *command.err << "gladwick: " << bytesOf(textOf(profile->language, Text::ImportRefusedWhileOpen))
                     << '\n';
        return 1;
    }

    const ContactFile file = readContactFile(pathBytes(command.file));
    if (file.error) {
        *command.err << "gladwick: " << bytesOf(textOf(profile->language, *file.error)) << '\n';
        return 1;
    }
    std::optional<BirthdayList> list = loadProfileList(command, *profile);
    if (!list)
        return 1;
    const CalendarDate day = today();
    vcard::ImportPlan plan = vcard::planImport(file.parsed, *list, day);
    if (plan.rows.empty()) {
        *command.out << bytesOf(textOf(profile->language, Text::ImportNoBirthdays)) << '\n';
        return 0;
    }
    printPreview(*command.out, profile->language, plan);
    if (plan.count(vcard::ImportStatus::New) == 0)
        return 0;
    if (!command.yes) {
        *command.out << bytesOf(textOf(profile->language, Text::ImportQuestion)) << ' ' << std::flush;
        std::string answer;
        if (!command.in || !std::getline(*command.in, answer) || !saidYes(answer))
            return 0;
        // Reminder may have written the list while the question waited.
        list = loadProfileList(command, *profile);
        if (!list)
            return 1;
        plan = vcard::planImport(file.parsed, *list, day);
    }

    const std::string listFile = profile->layout.listFile();
    if (makeBackup(listFile, BackupKind::BeforeChange, localTimeNow()).status == BackupStatus::Failed &&
        !command.withoutBackup) {
        *command.err << "gladwick: " << bytesOf(textOf(profile->language, Text::BackupNotWrittenImport))
                     << '\n';
        return 1;
    }
    const std::vector<int> rows = vcard::rowsToImport(plan, std::vector<bool>(plan.rows.size(), true),
                                                      BirthdayList::capacity - list->entryCount());
    const ImportOutcome outcome = applyImport(*list, plan, rows, listFile);
    if (!saveList(listFile, *list)) {
        // No entry names them: the pictures go with the import.
        for (const std::string &picture : outcome.picturesWritten)
            ::unlink(picture.c_str());
        *command.err << "gladwick: " << bytesOf(textOf(profile->language, Text::ListNotWritten)) << '\n';
        return 1;
    }
    *command.out << bytesOf(importDoneText(profile->language, outcome)) << '\n';
    return 0;
}

namespace {

// Settings, language and list for an export; nothing (told) when one cannot be read.
std::optional<std::pair<Profile, BirthdayList>> loadForExport(const ContactCommand &command)
{
    std::optional<Profile> profile = loadProfile(command);
    if (!profile)
        return std::nullopt;
    std::optional<BirthdayList> list = loadProfileList(command, *profile);
    if (!list)
        return std::nullopt;
    return std::pair(std::move(*profile), std::move(*list));
}

// The outcome's line: on standard output when done, else on standard error.
int tell(const ContactCommand &command, bool done, const QString &text)
{
    if (!done) {
        *command.err << "gladwick: " << bytesOf(text) << '\n';
        return 1;
    }
    *command.out << bytesOf(text) << '\n';
    return 0;
}

} // namespace

int runExportCommand(const ContactCommand &command)
{
    const auto loaded = loadForExport(command);
    if (!loaded)
        return 1;
    const auto &[profile, list] = *loaded;
    const CalendarExport result = exportCalendarFile(pathBytes(command.file), list, profile.language,
                                                     leadTimeDays(profile.settings[Settings::LeadTimeIndex]));
    return tell(command, result.written, exportDoneText(profile.language, result, command.file));
}

int runListCommand(const ContactCommand &command, ListCommand kind)
{
    const auto loaded = loadForExport(command);
    if (!loaded)
        return 1;
    const auto &[profile, list] = *loaded;
    const std::string path = pathBytes(command.file);
    FileExport result;
    Text done = Text::ExportEntriesDone;
    switch (kind) {
    case ListCommand::ExportVcard:
        result = exportContactsFile(path, list);
        break;
    case ListCommand::ExportCsv:
        result = exportTableFile(path, list, profile.language);
        break;
    case ListCommand::PrintPdf:
        result = exportPdfFile(path,
                               printJob(list, command.layout, profile.language,
                                        profile.settings[Settings::LanguageName],
                                        colourFromSetting(profile.settings[Settings::ThemeColour]), today()),
                               localePaperSize());
        done = Text::PdfWritten;
        break;
    }
    return tell(command, result.status.ok(), fileExportText(profile.language, result, command.file, done));
}

} // namespace gw
