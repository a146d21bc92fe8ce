#pragma once
// Qt's own texts (the file and colour choosers, the standard buttons) in the
// language of the interface, from Qt's translations folder.

#include <QString>

namespace gw::platform {

// Installs Qt's translation for a locale code such as "de" or "pt_BR" in
// place of the one installed before. English, an empty code or a locale Qt
// has no translation for leaves Qt's own English. True when one was installed.
bool useQtTranslations(const QString &locale);

} // namespace gw::platform
