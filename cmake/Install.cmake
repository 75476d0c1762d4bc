# Installation and the Debian package.
#
# The tree is relocatable: bin/mirelight finds its packages beside itself (a
# build tree) or in share/mirelight/ reached from its own folder, so nothing
# absolute is compiled in and the same tree runs under /usr, /usr/local, /opt
# or an unpacked folder. Everything a desktop needs comes with it: the desktop
# entry, the icon at the hicolor sizes (drawn by the content tool's
# kiln_icons), the AppStream metainfo and a manual page. The .deb moves the
# game to /usr/games (cmake/DebianGames.cmake).
include(GNUInstallDirs)

set(MIRELIGHT_APP_ID "io.github.kiln_engine.Mirelight" CACHE STRING "Desktop and AppStream id of the game")
# Not KILN_WEB_SITE_URL: that one is the maker's running service (a local
# address by default), while software centres want a stable public page.
set(MIRELIGHT_HOMEPAGE "https://kiln-engine.github.io/mirelight/" CACHE STRING "The game's public home page")
set(MIRELIGHT_MAINTAINER "KILN Game Engine developers <kiln-engine@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian package")
set(MIRELIGHT_RELEASE_DATE "2026-12-16")
set(MIRELIGHT_CHANGELOG_DATE "Wed, 16 Dec 2026 00:00:00 +0000")

# The game reports 1.00.<GameVersion of Version.ini>; the package says the same.
file(STRINGS ${CMAKE_SOURCE_DIR}/data/Version.ini MIRELIGHT_GAME_BUILD REGEX "^GameVersion=")
string(REGEX REPLACE "^GameVersion=([0-9]+).*" "\\1" MIRELIGHT_GAME_BUILD "${MIRELIGHT_GAME_BUILD}")
set(MIRELIGHT_VERSION "1.00.${MIRELIGHT_GAME_BUILD}")
set(MIRELIGHT_DEB_VERSION "${MIRELIGHT_VERSION}-1")

set(MIRELIGHT_DATA_DIR ${CMAKE_INSTALL_DATADIR}/mirelight)
file(RELATIVE_PATH MIRELIGHT_CONTENT_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/mirelight)
target_compile_definitions(mirelight_game PRIVATE MIRELIGHT_CONTENT_FROM_BIN="${MIRELIGHT_CONTENT_FROM_BIN}")

# The sizes kiln_icons draws (DesktopIconSizes, tools/DesktopIcons.cpp).
set(MIRELIGHT_ICON_SIZES 16 32 48 64 128 256)
set(MIRELIGHT_ICONS "")
foreach(side ${MIRELIGHT_ICON_SIZES})
  list(APPEND MIRELIGHT_ICONS ${CMAKE_BINARY_DIR}/icons/hicolor/${side}x${side}/apps/${MIRELIGHT_APP_ID}.png)
endforeach()
add_executable(kiln_icons tools/DesktopIconsMain.cpp)
target_link_libraries(kiln_icons PRIVATE kiln_content_lib)
add_custom_command(
  OUTPUT ${MIRELIGHT_ICONS}
  COMMAND kiln_icons ${MIRELIGHT_APP_ID} ${CMAKE_BINARY_DIR}/icons
  DEPENDS kiln_icons
  COMMENT "Drawing the desktop icons"
  VERBATIM)
add_custom_target(mirelight_icons ALL DEPENDS ${MIRELIGHT_ICONS})
# Building the game alone is then enough for an installation.
add_dependencies(mirelight mirelight_icons)

set(MIRELIGHT_PACKAGING ${CMAKE_BINARY_DIR}/packaging)
configure_file(packaging/mirelight.desktop.in ${MIRELIGHT_PACKAGING}/${MIRELIGHT_APP_ID}.desktop @ONLY)
configure_file(packaging/mirelight.metainfo.xml.in ${MIRELIGHT_PACKAGING}/${MIRELIGHT_APP_ID}.metainfo.xml @ONLY)
configure_file(packaging/changelog.Debian.in ${MIRELIGHT_PACKAGING}/changelog.Debian @ONLY)
configure_file(packaging/copyright.in ${MIRELIGHT_PACKAGING}/copyright @ONLY)
file(READ data/licences/DejaVu.txt MIRELIGHT_DEJAVU_NOTICE)
file(READ data/licences/TeXGyreAdventor.txt MIRELIGHT_ADVENTOR_NOTICE)
file(APPEND ${MIRELIGHT_PACKAGING}/copyright "${MIRELIGHT_DEJAVU_NOTICE}\n${MIRELIGHT_ADVENTOR_NOTICE}")
# Debian keeps these compressed, without a time stamp (gzip -n) so the
# package is the same from every build.
foreach(source ${MIRELIGHT_PACKAGING}/changelog.Debian ${CMAKE_SOURCE_DIR}/packaging/mirelight.6)
  get_filename_component(name ${source} NAME)
  execute_process(COMMAND gzip -n -9 -c ${source} OUTPUT_FILE ${MIRELIGHT_PACKAGING}/${name}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             packaging/changelog.Debian.in packaging/copyright.in packaging/mirelight.6 data/Version.ini
             data/licences/DejaVu.txt data/licences/TeXGyreAdventor.txt)

install(TARGETS mirelight RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KILN_PACKAGES} DESTINATION ${MIRELIGHT_DATA_DIR})
foreach(side ${MIRELIGHT_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/hicolor/${side}x${side}/apps/${MIRELIGHT_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps)
endforeach()
install(FILES ${MIRELIGHT_PACKAGING}/${MIRELIGHT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MIRELIGHT_PACKAGING}/${MIRELIGHT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MIRELIGHT_PACKAGING}/mirelight.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${MIRELIGHT_PACKAGING}/copyright ${MIRELIGHT_PACKAGING}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mirelight)

set(CPACK_PACKAGE_NAME mirelight)
set(CPACK_PACKAGE_VERSION ${MIRELIGHT_VERSION})
set(CPACK_PACKAGE_VENDOR "KILN Game Engine developers")
set(CPACK_PACKAGE_CONTACT ${MIRELIGHT_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "short arcade shooter in the mouth of a tube")
# dpkg shows the description's lines as they are: kept under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Steer a small ship around the mouth of a tube and shoot the sixty fish
that swim up it. A game lasts about a minute. It is played with the
keyboard, the mouse or a game controller, and every control can be
rebound. Built on the KILN Game Engine (SDL2 and OpenGL 3.3).")
set(CPACK_PACKAGE_HOMEPAGE_URL ${MIRELIGHT_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens the GL libraries itself at run time (GLX under X11, EGL for
# Wayland and the offscreen driver), so the binary's own links do not show them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebianGames.cmake)
include(CPack)
