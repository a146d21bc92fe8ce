#include "core/giftkeywords.h"

namespace gw {

std::string giftKeywords(std::string_view shownIdeas, const BirthdayList &list)
{
    if (!shownIdeas.empty())
        return std::string(shownIdeas);
    std::string keywords;
    int taken = 0;
    for (const BirthdayEntry &entry : list.entries) {
        if (entry.giftIdeas.empty())
            continue;
        if (taken > 0)
            keywords += ' ';
        keywords += entry.giftIdeas;
        if (++taken == 4)
            break;
    }
    return keywords;
}

std::string giftSearchWords(std::string_view keywords)
{
    std::size_t characters = 0;
    for (const char c : keywords) {
        // Every byte but a continuation byte starts a character.
        if ((static_cast<unsigned char>(c) & 0xc0u) != 0x80u)
            ++characters;
    }
    return characters >= 3 ? std::string(keywords) : std::string("geschenk");
}

} // namespace gw
