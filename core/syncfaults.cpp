#include "core/syncfaults.h"

#include "core/files.h"
#include "core/settings.h"

namespace gw {

namespace {

std::string filled(std::string text, const std::string &first, const std::string &second)
{
    for (const auto &[mark, value] : {std::pair<std::string_view, const std::string &>{"%1", first},
                                      std::pair<std::string_view, const std::string &>{"%2", second}}) {
        const std::size_t at = text.find(mark);
        if (at != std::string::npos)
            text.replace(at, mark.size(), value);
    }
    return text;
}

} // namespace

LanguageTable chosenLanguage(const std::string &settingsFile, const DataLayout &data)
{
    const std::optional<Settings> settings = loadSettings(settingsFile);
    if (!settings)
        return {};
    // Only a name inside the language folder, never a path out of it.
    const std::string &name = (*settings)[Settings::LanguageName];
    std::optional<LanguageTable> loaded =
        isPlainFileName(name) ? loadLanguage(data.languageFile(name)) : std::nullopt;
    return loaded ? std::move(*loaded) : LanguageTable{};
}

std::string serverShown(const std::string &url)
{
    std::size_t begin = url.find("://");
    begin = begin == std::string::npos ? 0 : begin + 3;
    const std::size_t end = url.find_first_of("/?#", begin);
    std::string authority = url.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1); // never a user name or password in a message
    return authority;
}

std::string describeSyncFault(const LanguageTable &language, int fault, const std::string &server,
                              int httpStatus, const std::string &detail)
{
    Text text;
    switch (static_cast<SyncFault>(fault)) {
    case SyncFault::Unreachable:
        text = Text::SyncFaultUnreachable;
        break;
    case SyncFault::Timeout:
        text = Text::SyncFaultTimeout;
        break;
    case SyncFault::TlsUntrusted:
        text = Text::SyncFaultTlsUntrusted;
        break;
    case SyncFault::InsecureRefused:
        text = Text::SyncFaultPlainHttp;
        break;
    case SyncFault::Unauthorized:
        text = Text::SyncWrongPassword;
        break;
    case SyncFault::Forbidden:
        text = Text::SyncFaultForbidden;
        break;
    case SyncFault::NotFound:
        text = Text::SyncFaultBookGone;
        break;
    case SyncFault::PreconditionFailed:
        text = Text::SyncFaultChangedMeanwhile;
        break;
    case SyncFault::TooLarge:
        text = Text::SyncFaultTooLarge;
        break;
    case SyncFault::Rejected:
        text = Text::SyncFaultCardRefused;
        break;
    case SyncFault::BadResponse:
        text = Text::SyncFaultBadAnswer;
        break;
    case SyncFault::TokenInvalid: // resynced in full before it gets here; any other status the same
    case SyncFault::HttpStatus:
        text = Text::SyncFaultHttpStatus;
        break;
    case SyncFault::LocalFile:
        text = Text::SyncFaultLocalFile;
        break;
    case SyncFault::NoPassword:
        text = Text::SyncPasswordNeeded;
        break;
    case SyncFault::Busy:
        text = Text::SyncAnotherRunning;
        break;
    case SyncFault::OtherOrigin:
        return filled(language.text(Text::SyncFaultOtherServer), server, detail);
    case SyncFault::TooSlow:
        text = Text::SyncFaultTooSlow;
        break;
    case SyncFault::NoBookHere:
        text = Text::SyncFaultNoBookHere;
        break;
    case SyncFault::StateUnreadable:
        text = Text::SyncStateUnreadable;
        break;
    case SyncFault::None:
    default:
        return {};
    }
    return filled(language.text(text), server, std::to_string(httpStatus));
}

} // namespace gw
