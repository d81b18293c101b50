# The Debian package, made by `cpack` in the build tree (scripts/package):
# build/plandrel_<version>-<release>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME plandrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Everything a plain install holds, and the Debian changelog beside it.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")

# The project has no address of its own, so the package names no home page,
# and its maintainer is whoever makes it: DEBFULLNAME and DEBEMAIL, as
# Debian's own tools take them, or else the git identity of this tree.
set(CPACK_PACKAGE_CONTACT "${PLANDREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# The control file's description is English only: Debian carries the
# translations of descriptions apart from the package. The Japanese name and
# summary are in the menu entry and the AppStream metadata.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small clock that starts programs at their set minute")
# cpack puts the summary on the first line and this below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Plandrel shows the current time in a small window at the left edge of the
screen and, in the first moment of every minute, starts the program of every
entry of its schedule whose days, weekday and time fit that minute.
.
The schedule is the file SetKolvo.def (Shift_JIS, fixed columns) in the
folder the clock starts in; double-clicking the clock opens an editor for it.
Only one clock runs for each user, and `plandrel --check` tells when each
entry will start next. The program's texts are Japanese.")

# The libraries come from the binary itself; the IPA fonts draw the Japanese
# texts and Qt's own translations put its dialogs' buttons into Japanese,
# which no library link shows.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont, qt6-translations-l10n")

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStrip.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Folders made for the package's tree get Debian's 0755, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
