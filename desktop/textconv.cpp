#include "desktop/textconv.h"

namespace gw {

std::string toStored(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            clean += u' ';
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            clean += u' ';
        } else if (c != QChar(0)) {
            clean += c;
        }
    }
    return clean.toStdString();
}

} // namespace gw
