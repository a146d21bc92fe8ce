#pragma once
// What the gift search looks for.

#include "core/birthdaylist.h"

#include <string>
#include <string_view>

namespace gw {

// The keywords of Gladwick's search: the shown entry's gift ideas; when it
// has none (or no entry is shown), the gift ideas of the first four entries
// that have any, in list order, joined by one blank.
std::string giftKeywords(std::string_view shownIdeas, const BirthdayList &list);

// The words sent to the shop: keywords of fewer than three characters
// (UTF-8 code points) search for "geschenk".
std::string giftSearchWords(std::string_view keywords);

} // namespace gw
