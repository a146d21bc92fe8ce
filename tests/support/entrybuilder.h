#pragma once
// One list entry for a test: the name and the three date texts as given (a
// number as its plain digits), the gift ideas, and the reminder on and armed
// unless told otherwise; every other field empty.
//   testsupport::entry("Ada", 10, 12, 1815, "books")
//   testsupport::entry("Ada", "10", "12", "", {}, "0")   // no year, no reminder

#include "core/birthdaylist.h"

#include <string>

namespace testsupport {

inline gw::BirthdayEntry entry(std::string name, std::string day, std::string month, std::string year,
                               std::string giftIdeas = {}, std::string remindOn = "1",
                               std::string remindArmed = "1")
{
    gw::BirthdayEntry e;
    e.name = std::move(name);
    e.birthDay = std::move(day);
    e.birthMonth = std::move(month);
    e.birthYear = std::move(year);
    e.remindOn = std::move(remindOn);
    e.remindArmed = std::move(remindArmed);
    e.giftIdeas = std::move(giftIdeas);
    return e;
}

inline gw::BirthdayEntry entry(std::string name, int day, int month, int year, std::string giftIdeas = {},
                               std::string remindOn = "1", std::string remindArmed = "1")
{
    return entry(std::move(name), std::to_string(day), std::to_string(month), std::to_string(year),
                 std::move(giftIdeas), std::move(remindOn), std::move(remindArmed));
}

} // namespace testsupport
