#pragma once
// The two reading rules every stored text goes through: how a file splits
// into lines, and how a text is taken as a number.

#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

// Splits bytes into lines. A line ends at CR, LF, CR+LF, a zero byte or the
// end of the data; the terminator is not part of the line. Reading past the
// end gives the empty text, so short files simply yield empty fields.
class LineReader {
public:
    explicit LineReader(std::string_view data) : data_(data) {}

    std::string next() { return std::string(nextView()); }
    // The same line as a view into the data, for readers that copy only what they keep.
    std::string_view nextView();
    bool atEnd() const { return pos_ >= data_.size(); }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

// Leading blanks and tabs skipped, optional sign, then "$" hex, "%" binary or
// decimal digits up to the first non-digit; no digits give 0. The value wraps
// like a signed 64-bit integer.
std::int64_t readNumber(std::string_view text);

// The same number kept in a 32-bit variable: its low 32 bits.
inline std::int32_t readInt32(std::string_view text)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(readNumber(text)));
}

// Does the number-reading rule find at least one digit in the text? Where it
// finds none the text reads as 0.
bool readsDigits(std::string_view text);

// Does the number the text reads as lie in [low, high] without any wrap? A
// text with no digits reads as 0.
bool numberWithin(std::string_view text, std::int64_t low, std::int64_t high);

// The bytes without a UTF-8 byte-order mark at their start.
std::string_view withoutByteOrderMark(std::string_view bytes);

} // namespace gw
