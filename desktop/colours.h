#pragma once
// Colours as the settings store them, and the coloured texts and bars that
// both programs' windows are made of.

#include <QColor>
#include <QRect>
#include <string>
#include <string_view>

class QLabel;
class QWidget;

namespace gw {

// Decimal text of red + 256 * green + 65536 * blue (read by the number rule).
QColor colourFromSetting(std::string_view stored);
std::string colourToSetting(const QColor &colour);

// Sets the background (filled) and text colour of a widget; an invalid
// colour leaves that one as it is.
void setColours(QWidget *widget, const QColor &background, const QColor &text = QColor());

// An empty label filled with one colour: header bands, accent bars, borders.
QLabel *colourBar(QWidget *parent, const QString &objectName, const QColor &colour, const QRect &place);

} // namespace gw
