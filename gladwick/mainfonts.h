#pragma once
// Fonts 0 to 3 of Gladwick, made once at start-up and shared by its windows.

#include <QFont>
#include <QLatin1String>

namespace gw {

// The face of all four.
inline constexpr QLatin1String mainFontFace("Arial");

struct MainFonts {
    QFont title;   // 0: "Arial" 15 bold underlined
    QFont small;   // 1: "Arial" 8 bold
    QFont caption; // 2: "Arial" 12 bold
    QFont name;    // 3: "Arial" 11 bold underlined
};

} // namespace gw
