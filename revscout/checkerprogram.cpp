#include "checkerprogram.h"

#include "checkerwindow.h"
#include "core/languagecodes.h"
#include "platform/qttranslations.h"

#include <QApplication>

namespace gw::revscout {

int runCheckerProgram(const std::vector<std::string> &args, CheckerDesktop &desktop,
                      const CheckerSettings &settings)
{
    removeFetchedFileOnSignals();
    const CheckerArguments arguments = parseArguments(args);
    CheckerSession session;
    session.mode = arguments.mode;
    session.languageName = arguments.languageName;
    session.pacing = settings.pacing;
    session.fetch = settings.fetch;

    // Only a name inside the language folder, never a path out of it.
    const std::optional<CheckerLanguage> language =
        isPlainFileName(session.languageName) ? loadTable<51>(languageFilePath(session.languageName))
                                              : std::nullopt;
    if (!language) {
        desktop.message(QStringLiteral("ERROR"), QStringLiteral("COULDN'T FIND: 'language\\") +
                                                     fromBytes(session.languageName) +
                                                     QStringLiteral(".txt'"));
        return 0;
    }
    session.language = *language;
    platform::useQtTranslations(fromBytes(localeOfLanguage(session.languageName)));

    const std::optional<LocalVersion> local = loadTable<4>(localVersionFile);
    if (!local) {
        if (!session.automatic())
            desktop.message(fromBytes(session.text(CheckerText::ErrorHeading)),
                            fromBytes(session.text(CheckerText::LocalVersionMissing)));
        return 0;
    }
    session.local = *local;

    const FontsResult fonts = createCheckerFonts();
    if (fonts.failedFont >= 0) {
        if (!session.automatic())
            desktop.message(fromBytes(session.text(CheckerText::ErrorHeading)),
                            fromBytes(session.text(fontFailureText(fonts.failedFont))));
        return 0;
    }
    const QPixmap banner = loadBanner();

    if (session.automatic()) {
        CheckReporter noWindowYet;
        if (!runCheck(session, noWindowYet))
            return 0;
    }

    CheckerWindow window(session, desktop, fonts.fonts, banner);
    if (session.automatic())
        window.showNewVersion();
    window.show();
    QApplication::exec();
    return 0;
}

} // namespace gw::revscout
