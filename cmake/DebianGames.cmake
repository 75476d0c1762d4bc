# Run by cpack after it has installed into its staging folder: Debian keeps
# the binaries of games in /usr/games (lintian refuses a "games" package
# without one), while a plain installation keeps bin/. games/ sits beside
# share/ as bin/ does, so the game finds its packages the same way.
set(stage "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(CPACK_GENERATOR STREQUAL "DEB" AND EXISTS "${stage}/bin/mirelight")
  file(MAKE_DIRECTORY "${stage}/games")
  file(RENAME "${stage}/bin/mirelight" "${stage}/games/mirelight")
  file(GLOB rest "${stage}/bin/*")
  if(NOT rest)
    file(REMOVE_RECURSE "${stage}/bin")
  endif()
endif()
