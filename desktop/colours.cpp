#include "desktop/colours.h"

#include "core/textrules.h"

#include <QLabel>

namespace gw {

QColor colourFromSetting(std::string_view stored)
{
    const auto value = static_cast<std::uint32_t>(readInt32(stored));
    return QColor(static_cast<int>(value & 0xffu), static_cast<int>((value >> 8) & 0xffu),
                  static_cast<int>((value >> 16) & 0xffu));
}

std::string colourToSetting(const QColor &colour)
{
    const auto value = static_cast<std::uint32_t>(colour.red()) +
                       256u * static_cast<std::uint32_t>(colour.green()) +
                       65536u * static_cast<std::uint32_t>(colour.blue());
    return std::to_string(value);
}

void setColours(QWidget *widget, const QColor &background, const QColor &text)
{
    QPalette palette = widget->palette();
    if (background.isValid()) {
        palette.setColor(QPalette::Window, background);
        widget->setAutoFillBackground(true);
    }
    if (text.isValid())
        palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

QLabel *colourBar(QWidget *parent, const QString &objectName, const QColor &colour, const QRect &place)
{
    auto *bar = new QLabel(parent);
    bar->setObjectName(objectName);
    bar->setGeometry(place);
    setColours(bar, colour);
    return bar;
}

} // namespace gw
