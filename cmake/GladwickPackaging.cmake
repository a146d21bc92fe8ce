# Installation under a prefix P and the Debian package:
#   P/lib/gladwick/          the program folder (Gladwick, modules/, data/Reminder,
#                            data/revscout/…)
#   P/bin/gladwick           the command: a link to the program folder's gladwick
#   P/share/applications/    the launcher
#   P/share/icons/hicolor/   the application icon
#   P/share/metainfo/        AppStream metainfo
include(GNUInstallDirs)
set(GLADWICK_APP_ID "org.corvane.Gladwick")
set(pkg "${CMAKE_SOURCE_DIR}/packaging")

set(program_dir "${CMAKE_INSTALL_LIBDIR}/gladwick")
# The programs as targets, so that packaging strips them; the rest of the
# staged folder as it stands.
install(TARGETS Gladwick gladwick_command RUNTIME DESTINATION "${program_dir}")
install(TARGETS Reminder reminder-windows RUNTIME DESTINATION "${program_dir}/data")
install(TARGETS gladwick-sync RUNTIME DESTINATION "${program_dir}/data")
install(TARGETS revscout RUNTIME DESTINATION "${program_dir}/data/revscout")
# The modules the programs open from their folder: picture codecs, sound
# output, calendar writer.
install(TARGETS gladwick_picturecodecs gladwick_sound gladwick_calendar LIBRARY DESTINATION "${program_dir}/modules"
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY "${GLADWICK_STAGE_DIR}/" DESTINATION "${program_dir}"
        PATTERN "Gladwick" EXCLUDE
        PATTERN "gladwick" EXCLUDE
        PATTERN "Reminder" EXCLUDE
        PATTERN "reminder-windows" EXCLUDE
        PATTERN "gladwick-sync" EXCLUDE
        PATTERN "Corv Revscout" EXCLUDE
        PATTERN "*.so" EXCLUDE)
# The command finds the window program beside its own real path, so bin/
# holds a relative link to it.
file(RELATIVE_PATH command_target "/${CMAKE_INSTALL_BINDIR}" "/${program_dir}/gladwick")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/packaging/bin")
file(CREATE_LINK "${command_target}" "${CMAKE_BINARY_DIR}/packaging/bin/gladwick" SYMBOLIC)
install(FILES "${CMAKE_BINARY_DIR}/packaging/bin/gladwick" DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${pkg}/${GLADWICK_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
# Reminder and the checker have launchers of their own, hidden from menus, so
# that docks match their windows to the icon. Their Exec names the program by
# its full path, which is known only when installing (cpack installs under
# its own prefix).
foreach(entry Reminder Revscout)
  install(CODE "
    file(READ \"${pkg}/${GLADWICK_APP_ID}.${entry}.desktop.in\" text)
    string(REPLACE \"@PROGRAM_DIR@\" \"\${CMAKE_INSTALL_PREFIX}/${program_dir}\" text \"\${text}\")
    file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${GLADWICK_APP_ID}.${entry}.desktop\" \"\${text}\")")
endforeach()

# The help address of the metainfo: the help site when the build names one.
set(GLADWICK_METAINFO_HELP "")
if(GLADWICK_HELP_SITE)
  set(GLADWICK_METAINFO_HELP "\n  <url type=\"help\">${GLADWICK_HELP_SITE}/help-introduction.html</url>")
endif()
configure_file("${pkg}/${GLADWICK_APP_ID}.metainfo.xml.in"
               "${CMAKE_BINARY_DIR}/packaging/${GLADWICK_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/packaging/${GLADWICK_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

install(FILES "${pkg}/icons/gladwick.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${GLADWICK_APP_ID}.svg")
foreach(size 48 64 128 256)
  install(FILES "${pkg}/icons/${size}/gladwick.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME "${GLADWICK_APP_ID}.png")
endforeach()

# Debian wants the copyright file and a compressed changelog beside the docs.
set(changelog_gz "${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz")
add_custom_command(OUTPUT "${changelog_gz}"
  COMMAND gzip -9n -c "${pkg}/debian/changelog" > "${changelog_gz}"
  DEPENDS "${pkg}/debian/changelog")
add_custom_target(gladwick_changelog ALL DEPENDS "${changelog_gz}")
install(FILES "${pkg}/debian/copyright" "${changelog_gz}" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/gladwick")

set(manpage_gz "${CMAKE_BINARY_DIR}/packaging/gladwick.1.gz")
configure_file("${pkg}/gladwick.1" "${CMAKE_BINARY_DIR}/packaging/gladwick.1" @ONLY)
add_custom_command(OUTPUT "${manpage_gz}"
  COMMAND gzip -9n -c "${CMAKE_BINARY_DIR}/packaging/gladwick.1" > "${manpage_gz}"
  DEPENDS "${CMAKE_BINARY_DIR}/packaging/gladwick.1")
add_custom_target(gladwick_manpage ALL DEPENDS "${manpage_gz}")
install(FILES "${manpage_gz}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "gladwick")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_CONTACT "Corvane <${GLADWICK_ABOUT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal birthday calendar with reminders at logon")
# One string: set() would join several with ";", which then starts the lines.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Gladwick keeps the birthdays of up to 500 people with their ages, the days\n"
    "left, pictures, contacts and gift ideas. Its Reminder runs at logon and\n"
    "once a day and shows every birthday that is due with a sound.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# qt6-translations-l10n: Qt's own dialogs and buttons in the chosen language.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n, qt6-wayland, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GLADWICK_WEBSITE}")
set(CPACK_STRIP_FILES ON)
include(CPack)
