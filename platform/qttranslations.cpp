#include "platform/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace gw::platform {

bool useQtTranslations(const QString &locale)
{
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    auto *application = QCoreApplication::instance();
    if (!application || locale.isEmpty() || locale == QLatin1String("en"))
        return false;
    auto *translator = new QTranslator(application);
    // qtbase holds the dialogs' and buttons' texts; the other catalogues are for modules we do not use.
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace gw::platform
