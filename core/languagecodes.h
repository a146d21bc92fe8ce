#pragma once
// Which locale each shipped language stands for. A language file's name is its
// language ("Deutsch"); the locale code is what the desktop's LANG and Qt's
// own translations name it by ("de"). Header-only data and rules, so that the
// version checker can use them without the rest of core.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

struct LanguageLocale {
    std::string_view language; // the language file's name
    std::string_view locale;   // the locale its texts are written for
};

// Português is written for Brazil, as Qt's own Portuguese texts are.
inline constexpr std::array<LanguageLocale, 8> languageLocales{{
    {"English", "en"},
    {"Deutsch", "de"},
    {"Français", "fr"},
    {"Español", "es"},
    {"Italiano", "it"},
    {"Nederlands", "nl"},
    {"Polski", "pl"},
    {"Português", "pt_BR"},
}};

// The locale of a language file's name; empty for a language not in the table.
constexpr std::string_view localeOfLanguage(std::string_view language)
{
    for (const LanguageLocale &entry : languageLocales)
        if (entry.language == language)
            return entry.locale;
    return {};
}

// The language part of a locale value: "fr" of "fr_CA.UTF-8@euro"; empty for
// "C" and "POSIX", which name no language.
constexpr std::string_view languageOfLocale(std::string_view locale)
{
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    if (code == "C" || code == "POSIX")
        return {};
    return code;
}

// The locale that decides the language of messages: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty.
template <class Environment> std::string messagesLocale(Environment &&variable)
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = variable(name);
        if (value && *value)
            return value;
    }
    return {};
}

// Of the languages offered, the one written for the locale's language.
inline std::optional<std::string> languageForLocale(std::string_view locale,
                                                    const std::vector<std::string> &offered)
{
    const std::string_view wanted = languageOfLocale(locale);
    if (wanted.empty())
        return std::nullopt;
    for (const std::string &language : offered)
        if (languageOfLocale(localeOfLanguage(language)) == wanted)
            return language;
    return std::nullopt;
}

} // namespace gw
