#include "formats/vcard.h"

#include "formats/textconvert.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace gw::vcard {

namespace {

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperText(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), upper);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// One physical line: its bytes and the line end that followed it.
struct PhysicalLine {
    std::string_view text;
    std::string_view end;
};

std::vector<PhysicalLine> splitPhysical(std::string_view data)
{
    std::vector<PhysicalLine> lines;
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t stop = pos;
        while (stop < data.size() && data[stop] != '\r' && data[stop] != '\n')
            ++stop;
        std::size_t endLen = 0;
        if (stop < data.size()) {
            endLen = (data[stop] == '\r' && stop + 1 < data.size() && data[stop + 1] == '\n') ? 2 : 1;
        }
        lines.push_back({data.substr(pos, stop - pos), data.substr(stop, endLen)});
        pos = stop + endLen;
    }
    return lines;
}

// 2.1 writes bare parameter values; the encodings are known by name.
std::string bareParameterName(std::string_view value)
{
    static constexpr std::array<std::string_view, 5> encodings = {"QUOTED-PRINTABLE", "BASE64", "8BIT",
                                                                  "7BIT", "B"};
    for (std::string_view e : encodings) {
        if (equalsNoCase(value, e))
            return "ENCODING";
    }
    return "TYPE";
}

// RFC 6868: ^n line break, ^^ caret, ^' double quote.
std::string caretDecoded(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '^' && i + 1 < value.size()) {
            const char n = value[i + 1];
            if (n == 'n' || n == 'N') {
                out += '\n';
                ++i;
                continue;
            }
            if (n == '^') {
                out += '^';
                ++i;
                continue;
            }
            if (n == '\'') {
                out += '"';
                ++i;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

// Splits "group.NAME;PARAM=a,b;X:value". Nothing when the line has no name or colon.
std::optional<ContentLine> parseContentLine(std::string_view logical)
{
    ContentLine line;
    std::size_t pos = 0;
    while (pos < logical.size() && (logical[pos] == ' ' || logical[pos] == '\t'))
        ++pos;
    std::size_t start = pos;
    while (pos < logical.size() && (isNameChar(logical[pos]) || logical[pos] == '.'))
        ++pos;
    std::string_view fullName = logical.substr(start, pos - start);
    if (const std::size_t dot = fullName.rfind('.'); dot != std::string_view::npos) {
        line.group = std::string(fullName.substr(0, dot));
        fullName.remove_prefix(dot + 1);
    }
    if (fullName.empty())
        return std::nullopt;
    line.nameText = std::string(fullName);
    line.name = upperText(fullName);
    while (pos < logical.size() && (logical[pos] == ' ' || logical[pos] == '\t'))
        ++pos;

    while (pos < logical.size() && logical[pos] == ';') {
        ++pos;
        const std::size_t nameStart = pos;
        while (pos < logical.size() && logical[pos] != '=' && logical[pos] != ';' && logical[pos] != ':')
            ++pos;
        const std::string_view paramName = trimmed(logical.substr(nameStart, pos - nameStart));
        Parameter parameter;
        if (pos < logical.size() && logical[pos] == '=') {
            parameter.name = upperText(paramName);
            ++pos;
            // Values separated by "," until ";" or ":"; quoted values may hold both.
            while (true) {
                std::string value;
                if (pos < logical.size() && logical[pos] == '"') {
                    const std::size_t close = logical.find('"', pos + 1);
                    if (close == std::string_view::npos)
                        return std::nullopt;
                    value = caretDecoded(logical.substr(pos + 1, close - pos - 1));
                    pos = close + 1;
                    // TYPE="cell,voice" lists two types (RFC 6350 writes them so).
                    if (parameter.name == "TYPE") {
                        std::size_t comma;
                        while ((comma = value.find(',')) != std::string::npos) {
                            parameter.values.push_back(value.substr(0, comma));
                            value.erase(0, comma + 1);
                        }
                    }
                } else {
                    const std::size_t valueStart = pos;
                    while (pos < logical.size() && logical[pos] != ',' && logical[pos] != ';' &&
                           logical[pos] != ':')
                        ++pos;
                    value = caretDecoded(trimmed(logical.substr(valueStart, pos - valueStart)));
                }
                parameter.values.push_back(std::move(value));
                if (pos < logical.size() && logical[pos] == ',') {
                    ++pos;
                    continue;
                }
                break;
            }
        } else {
            if (paramName.empty())
                continue;
            parameter.name = bareParameterName(paramName);
            parameter.values.push_back(std::string(paramName));
        }
        line.parameters.push_back(std::move(parameter));
    }
    if (pos >= logical.size() || logical[pos] != ':')
        return std::nullopt;
    line.rawValue = std::string(logical.substr(pos + 1));
    return line;
}

bool isQuotedPrintable(const ContentLine &line)
{
    return line.hasParameterValue("ENCODING", "QUOTED-PRINTABLE");
}

bool isBase64(const ContentLine &line)
{
    return line.hasParameterValue("ENCODING", "BASE64") || line.hasParameterValue("ENCODING", "B");
}

// Before the colon of the first physical line, so soft breaks can be joined before parsing.
bool looksQuotedPrintable(std::string_view firstLine)
{
    const std::string head = upperText(firstLine.substr(0, firstLine.find(':')));
    return head.find("QUOTED-PRINTABLE") != std::string::npos;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string quotedPrintableDecoded(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '=' && i + 2 < value.size()) {
            const int hi = hexDigit(value[i + 1]);
            const int lo = hexDigit(value[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        if (value[i] == '=' && i + 1 == value.size())
            break; // a soft break left at the very end
        out += value[i];
    }
    return out;
}

// Resolves \n \N \, \; \: \\; a lone backslash before anything else stays.
std::string unescaped(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char n = value[i + 1];
            if (n == 'n' || n == 'N') {
                out += '\n';
                ++i;
                continue;
            }
            if (n == ',' || n == ';' || n == ':' || n == '\\') {
                out += n;
                ++i;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

// Value bytes after transfer decoding and charset conversion, still escaped.
std::string decodedValueBytes(const ContentLine &line)
{
    std::string bytes = isQuotedPrintable(line) ? quotedPrintableDecoded(line.rawValue) : line.rawValue;
    const std::optional<std::string> charset = line.parameter("CHARSET");
    return toUtf8(bytes, charset ? *charset : std::string());
}

bool needsQuotedPrintable(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || u == '\n' || u == '\r' || u == '=';
    });
}

std::string quotedPrintableEncoded(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || u < 0x20 || u == '=') {
            out += '=';
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string formatParameterValue(std::string_view value)
{
    const bool quote = value.find_first_of(":;,\"") != std::string_view::npos;
    if (!quote)
        return std::string(value);
    std::string out = "\"";
    for (char c : value) {
        if (c == '"')
            out += "^'";
        else if (c == '^')
            out += "^^";
        else if (c == '\n')
            out += "^n";
        else
            out += c;
    }
    out += '"';
    return out;
}

std::string formatLine(const ContentLine &line)
{
    std::string out;
    if (!line.group.empty()) {
        out += line.group;
        out += '.';
    }
    out += line.nameText.empty() ? line.name : line.nameText;
    for (const Parameter &p : line.parameters) {
        out += ';';
        out += p.name;
        out += '=';
        for (std::size_t i = 0; i < p.values.size(); ++i) {
            if (i > 0)
                out += ',';
            out += formatParameterValue(p.values[i]);
        }
    }
    out += ':';
    out += line.rawValue;
    return out;
}

// Folds at 75 octets without splitting a UTF-8 sequence.
std::string folded(std::string_view line, std::string_view lineEnd, bool quotedPrintable)
{
    if (line.size() <= 75)
        return std::string(line);
    std::string out;
    std::size_t pos = 0;
    bool first = true;
    while (pos < line.size()) {
        const std::size_t room = first ? 75 : 74;
        std::size_t take = std::min(room, line.size() - pos);
        if (pos + take < line.size()) {
            while (take > 1 && (static_cast<unsigned char>(line[pos + take]) & 0xC0) == 0x80)
                --take;
            if (quotedPrintable) {
                // A soft break ("=" at the end) must not split an =XX triple.
                take = std::min(take, room - 1);
                if (take >= 1 && line[pos + take - 1] == '=')
                    take -= 1;
                else if (take >= 2 && line[pos + take - 2] == '=')
                    take -= 2;
            }
        }
        if (!first && !quotedPrintable)
            out += ' ';
        out += line.substr(pos, take);
        pos += take;
        if (pos < line.size()) {
            if (quotedPrintable)
                out += '=';
            out += lineEnd;
        }
        first = false;
    }
    return out;
}

void dropEncodingParameters(ContentLine &line)
{
    std::erase_if(line.parameters, [](const Parameter &p) {
        return p.name == "ENCODING" || p.name == "CHARSET" ||
               (p.name == "TYPE" && p.values.size() == 1 && bareParameterName(p.values[0]) == "ENCODING");
    });
}

Version versionFrom(std::string_view text)
{
    text = trimmed(text);
    if (text == "2.1" || text == "2.0")
        return Version::V21;
    if (text == "4.0")
        return Version::V40;
    return Version::V30;
}

constexpr std::string_view base64Chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::optional<std::string> base64Decoded(std::string_view text, std::size_t maxBytes)
{
    std::string out;
    out.reserve(std::min(maxBytes, text.size() * 3 / 4 + 3));
    unsigned int buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=')
            break;
        int value;
        if (c == '-')
            value = 62; // URL-safe alphabet
        else if (c == '_')
            value = 63;
        else {
            const std::size_t at = base64Chars.find(c);
            if (at == std::string_view::npos)
                return std::nullopt;
            value = static_cast<int>(at);
        }
        buffer = (buffer << 6) | static_cast<unsigned int>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            if (out.size() >= maxBytes)
                return std::nullopt;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

bool allDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int digitsNumber(std::string_view text)
{
    int value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return value;
}

bool validDayInMonth(int day, int month, std::optional<int> year)
{
    static constexpr std::array<int, 12> lengths = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    int length = lengths[static_cast<std::size_t>(month - 1)];
    if (month == 2 && year) {
        const int y = *year;
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        length = leap ? 29 : 28;
    }
    return day <= length;
}

} // namespace

// --- ContentLine / Card ---

std::optional<std::string> ContentLine::parameter(std::string_view paramName) const
{
    for (const Parameter &p : parameters) {
        if (equalsNoCase(p.name, paramName) && !p.values.empty())
            return p.values.front();
    }
    return std::nullopt;
}

bool ContentLine::hasParameterValue(std::string_view paramName, std::string_view value) const
{
    for (const Parameter &p : parameters) {
        if (!equalsNoCase(p.name, paramName))
            continue;
        for (const std::string &v : p.values) {
            if (equalsNoCase(v, value))
                return true;
        }
    }
    return false;
}

const ContentLine *Card::find(std::string_view propertyName) const
{
    for (const ContentLine &line : lines) {
        if (equalsNoCase(line.name, propertyName))
            return &line;
    }
    return nullptr;
}

ContentLine *Card::find(std::string_view propertyName)
{
    for (ContentLine &line : lines) {
        if (equalsNoCase(line.name, propertyName))
            return &line;
    }
    return nullptr;
}

std::vector<const ContentLine *> Card::findAll(std::string_view propertyName) const
{
    std::vector<const ContentLine *> found;
    for (const ContentLine &line : lines) {
        if (equalsNoCase(line.name, propertyName))
            found.push_back(&line);
    }
    return found;
}

void Card::setRawValue(std::string_view propertyName, std::string_view value,
                       std::vector<Parameter> parameters)
{
    ContentLine *line = find(propertyName);
    if (!line) {
        ContentLine added;
        added.name = upperText(propertyName);
        added.nameText = added.name;
        auto end =
            std::find_if(lines.begin(), lines.end(), [](const ContentLine &l) { return l.name == "END"; });
        line = &*lines.insert(end, std::move(added));
    }
    dropEncodingParameters(*line);
    for (Parameter &p : parameters) {
        std::erase_if(line->parameters, [&](const Parameter &old) { return old.name == p.name; });
        line->parameters.push_back(std::move(p));
    }
    line->rawValue = std::string(value);
    line->raw.clear();
}

void Card::setText(std::string_view propertyName, std::string_view text)
{
    if (version == Version::V21 && needsQuotedPrintable(text)) {
        setRawValue(propertyName, quotedPrintableEncoded(escapeText(text)),
                    {{"CHARSET", {"UTF-8"}}, {"ENCODING", {"QUOTED-PRINTABLE"}}});
        return;
    }
    setRawValue(propertyName, escapeText(text));
}

void Card::setComponents(std::string_view propertyName, const std::vector<std::string> &parts)
{
    std::string joined;
    bool anyNonAscii = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            joined += ';';
        joined += escapeText(parts[i]);
        anyNonAscii = anyNonAscii || needsQuotedPrintable(parts[i]);
    }
    if (version == Version::V21 && anyNonAscii) {
        setRawValue(propertyName, quotedPrintableEncoded(joined),
                    {{"CHARSET", {"UTF-8"}}, {"ENCODING", {"QUOTED-PRINTABLE"}}});
        return;
    }
    setRawValue(propertyName, joined);
}

ContentLine &Card::add(std::string_view propertyName, std::string_view value,
                       std::vector<Parameter> parameters)
{
    ContentLine added;
    added.name = upperText(propertyName);
    added.nameText = added.name;
    added.parameters = std::move(parameters);
    added.rawValue = std::string(value);
    auto end = std::find_if(lines.begin(), lines.end(), [](const ContentLine &l) { return l.name == "END"; });
    return *lines.insert(end, std::move(added));
}

void setRawValue(ContentLine &line, std::string_view value)
{
    dropEncodingParameters(line);
    line.rawValue = std::string(value);
    line.raw.clear();
}

void Card::removeAll(std::string_view propertyName)
{
    std::erase_if(lines, [&](const ContentLine &l) { return equalsNoCase(l.name, propertyName); });
}

// --- parsing ---

ParseResult parse(std::string_view bytes)
{
    ParseResult result;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; })) {
        result.error = ParseError::Empty;
        return result;
    }

    const std::vector<PhysicalLine> physical = splitPhysical(bytes);

    std::optional<Card> card;
    std::string cardError;
    int depth = 0;
    bool sawBegin = false;
    bool lineEndTaken = false;

    auto finishCard = [&](bool complete) {
        CardResult r;
        if (!complete && cardError.empty())
            cardError = "the card has no END:VCARD";
        if (cardError.empty()) {
            const ContentLine *v = card->find("VERSION");
            card->version = v ? versionFrom(v->rawValue) : Version::V30;
            r.card = std::move(card);
        } else {
            r.error = cardError;
        }
        result.cards.push_back(std::move(r));
        card.reset();
        cardError.clear();
        depth = 0;
    };

    std::size_t i = 0;
    while (i < physical.size()) {
        // Gather one logical line: folds begin with a blank or tab; 2.1
        // quoted-printable also continues after a soft break "=" at the line end.
        const std::size_t first = i;
        std::string logical(physical[i].text);
        const bool quotedPrintable = looksQuotedPrintable(physical[i].text);
        ++i;
        // An empty line stands alone: folds after it start a line of their own, so a
        // line's bytes never begin with a line end that could join the one before.
        while (i < physical.size() && !physical[first].text.empty()) {
            const std::string_view next = physical[i].text;
            // A soft break before an empty line ends the value: the empty line stays out,
            // so the line's bytes never end in a line end of their own.
            if (quotedPrintable && !logical.empty() && logical.back() == '=' && !next.empty()) {
                logical.pop_back();
                logical += next;
            } else if (!next.empty() && (next.front() == ' ' || next.front() == '\t')) {
                logical += next.substr(1);
            } else {
                break;
            }
            ++i;
        }
        std::optional<ContentLine> line;
        if (!trimmed(logical).empty())
            line = parseContentLine(logical);
        const std::size_t last = i - 1;
        const std::string_view rawBytes(physical[first].text.data(),
                                        static_cast<std::size_t>(physical[last].text.data() +
                                                                 physical[last].text.size() -
                                                                 physical[first].text.data()));

        if (!card) {
            if (line && line->name == "BEGIN" && equalsNoCase(trimmed(line->rawValue), "VCARD")) {
                sawBegin = true;
                card.emplace();
                depth = 1;
                lineEndTaken = false;
                line->raw = std::string(rawBytes);
                card->lines.push_back(std::move(*line));
            }
            continue; // text between cards is not part of any card
        }

        if (!lineEndTaken && !physical[last].end.empty()) {
            card->lineEnd = std::string(physical[last].end);
            lineEndTaken = true;
        }
        if (trimmed(logical).empty()) {
            // Blank lines (2.1 ends base64 data with one) carry nothing, but are kept
            // so the card is written back as it was.
            ContentLine blank;
            blank.raw = std::string(rawBytes);
            card->lines.push_back(std::move(blank));
            continue;
        }
        if (!line && !card->lines.empty() && isBase64(card->lines.back())) {
            // Some 2.1 writers put base64 data on lines of their own without indenting them.
            card->lines.back().rawValue += trimmed(logical);
            card->lines.back().raw += card->lineEnd;
            card->lines.back().raw += rawBytes;
            continue;
        }
        if (!line) {
            if (cardError.empty())
                cardError = "a line without a property name and colon";
            continue;
        }
        const bool begin = line->name == "BEGIN" && equalsNoCase(trimmed(line->rawValue), "VCARD");
        const bool end = line->name == "END" && equalsNoCase(trimmed(line->rawValue), "VCARD");
        line->raw = std::string(rawBytes);
        if (begin)
            ++depth; // a 2.1 AGENT card embedded without escaping
        card->lines.push_back(std::move(*line));
        if (end && --depth == 0)
            finishCard(true);
    }
    if (card)
        finishCard(false);

    if (!sawBegin)
        result.error = ParseError::NotVCard;
    else if (result.cards.size() == 1 && !result.cards.front().card)
        result.error = ParseError::BadCard;
    return result;
}

// --- writing ---

std::string write(const Card &card)
{
    std::string out;
    for (const ContentLine &line : card.lines) {
        if (!line.raw.empty() || line.name.empty()) {
            out += line.raw;
        } else {
            out += folded(formatLine(line), card.lineEnd, isQuotedPrintable(line));
        }
        out += card.lineEnd;
    }
    return out;
}

Card newCard()
{
    Card card;
    card.version = Version::V30;
    card.lineEnd = "\r\n";
    ContentLine begin;
    begin.name = begin.nameText = "BEGIN";
    begin.rawValue = "VCARD";
    ContentLine version;
    version.name = version.nameText = "VERSION";
    version.rawValue = "3.0";
    ContentLine end;
    end.name = end.nameText = "END";
    end.rawValue = "VCARD";
    card.lines = {begin, version, end};
    return card;
}

// --- values ---

std::string textValue(const ContentLine &line)
{
    return unescaped(decodedValueBytes(line));
}

std::vector<std::string> components(const ContentLine &line)
{
    const std::string value = decodedValueBytes(line);
    std::vector<std::string> parts;
    std::string current;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            current += value[i];
            current += value[i + 1];
            ++i;
        } else if (value[i] == ';') {
            parts.push_back(unescaped(current));
            current.clear();
        } else {
            current += value[i];
        }
    }
    parts.push_back(unescaped(current));
    return parts;
}

std::string escapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == ',' || c == ';') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> binaryValue(const ContentLine &line, std::size_t maxBytes)
{
    const std::optional<std::string> encoding = line.parameter("ENCODING");
    if (encoding && (equalsNoCase(*encoding, "b") || equalsNoCase(*encoding, "BASE64")))
        return base64Decoded(line.rawValue, maxBytes);
    if (encoding && equalsNoCase(*encoding, "QUOTED-PRINTABLE")) {
        std::string bytes = quotedPrintableDecoded(line.rawValue);
        if (bytes.size() > maxBytes)
            return std::nullopt;
        return bytes;
    }
    // 4.0: data:image/jpeg;base64,....
    std::string_view value = trimmed(line.rawValue);
    if (startsWithNoCase(value, "data:")) {
        const std::size_t comma = value.find(',');
        if (comma == std::string_view::npos)
            return std::nullopt;
        const std::string_view header = value.substr(0, comma);
        if (header.size() < 7 || !equalsNoCase(header.substr(header.size() - 7), ";base64"))
            return std::nullopt;
        return base64Decoded(value.substr(comma + 1), maxBytes);
    }
    return std::nullopt;
}

std::string base64Encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto byteAt = [bytes](std::size_t k) { return unsigned{static_cast<unsigned char>(bytes[k])}; };
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned int n = (byteAt(i) << 16) | (byteAt(i + 1) << 8) | byteAt(i + 2);
        out += base64Chars[(n >> 18) & 63];
        out += base64Chars[(n >> 12) & 63];
        out += base64Chars[(n >> 6) & 63];
        out += base64Chars[n & 63];
    }
    if (i < bytes.size()) {
        unsigned int n = byteAt(i) << 16;
        if (i + 1 < bytes.size())
            n |= byteAt(i + 1) << 8;
        out += base64Chars[(n >> 18) & 63];
        out += base64Chars[(n >> 12) & 63];
        out += (i + 1 < bytes.size()) ? base64Chars[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// --- birthdays ---

std::optional<PartialDate> parseDateText(std::string_view text)
{
    text = trimmed(text);
    // A date-time keeps the date as written; its time and zone do not move it.
    if (const std::size_t t = text.find_first_of("Tt "); t != std::string_view::npos)
        text = text.substr(0, t);

    std::string_view yearText;
    std::string_view monthText;
    std::string_view dayText;
    if (text.size() >= 2 && text.substr(0, 2) == "--") {
        const std::string_view rest = text.substr(2);
        if (rest.size() == 4 && allDigits(rest)) { // --0310
            monthText = rest.substr(0, 2);
            dayText = rest.substr(2, 2);
        } else if (rest.size() == 5 && rest[2] == '-') { // --03-10
            monthText = rest.substr(0, 2);
            dayText = rest.substr(3, 2);
        } else {
            return std::nullopt;
        }
    } else if (text.size() == 8 && allDigits(text)) { // 19700310
        yearText = text.substr(0, 4);
        monthText = text.substr(4, 2);
        dayText = text.substr(6, 2);
    } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') { // 1970-03-10
        yearText = text.substr(0, 4);
        monthText = text.substr(5, 2);
        dayText = text.substr(8, 2);
    } else {
        return std::nullopt;
    }
    if (!allDigits(monthText) || !allDigits(dayText) || (!yearText.empty() && !allDigits(yearText)))
        return std::nullopt;

    PartialDate date;
    date.month = digitsNumber(monthText);
    date.day = digitsNumber(dayText);
    if (!yearText.empty())
        date.year = digitsNumber(yearText);
    if (!validDayInMonth(date.day, date.month, date.year))
        return std::nullopt;
    return date;
}

std::optional<PartialDate> parseBirthday(const ContentLine &line)
{
    std::optional<PartialDate> date;
    if (const std::optional<std::string> type = line.parameter("VALUE");
        type && equalsNoCase(*type, "text")) {
        // Google keeps a day without a year as text; other text is no date.
        const std::string text = textValue(line);
        if (!trimmed(text).starts_with("--"))
            return std::nullopt;
        date = parseDateText(text);
    } else {
        date = parseDateText(decodedValueBytes(line));
    }
    if (!date)
        return std::nullopt;
    if (date->year == 0)
        date->year.reset(); // Evolution's date without a year; no one was born in year 0
    // Apple writes a placeholder year (1604) and names it in X-APPLE-OMIT-YEAR.
    if (const std::optional<std::string> omit = line.parameter("X-APPLE-OMIT-YEAR"); omit && date->year) {
        if (allDigits(*omit) && omit->size() <= 6 && digitsNumber(*omit) == *date->year)
            date->year.reset();
    }
    return date;
}

void setBirthday(Card &card, const PartialDate &date)
{
    ContentLine *bday = card.find("BDAY");
    const bool appleForm =
        !date.year && card.version == Version::V30 && bday && bday->parameter("X-APPLE-OMIT-YEAR");
    if (bday) {
        std::erase_if(bday->parameters,
                      [](const Parameter &p) { return p.name == "VALUE" || p.name == "X-APPLE-OMIT-YEAR"; });
    }
    if (appleForm) {
        PartialDate placeholder = date;
        placeholder.year = appleOmittedYear; // a leap year: 29 February exists in it
        card.setRawValue("BDAY", formatBirthday(card.version, placeholder),
                         {{"X-APPLE-OMIT-YEAR", {std::to_string(appleOmittedYear)}}});
        return;
    }
    card.setRawValue("BDAY", formatBirthday(card.version, date));
}

std::string formatBirthday(Version version, const PartialDate &date)
{
    auto two = [](int v) {
        std::string s = std::to_string(v);
        return s.size() < 2 ? "0" + s : s;
    };
    auto four = [](int v) {
        std::string s = std::to_string(v);
        while (s.size() < 4)
            s.insert(s.begin(), '0');
        return s;
    };
    if (version == Version::V30) {
        if (date.year)
            return four(*date.year) + "-" + two(date.month) + "-" + two(date.day);
        return "--" + two(date.month) + "-" + two(date.day);
    }
    if (date.year)
        return four(*date.year) + two(date.month) + two(date.day);
    return "--" + two(date.month) + two(date.day);
}

} // namespace gw::vcard
