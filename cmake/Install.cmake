# Installing like any desktop game: `cmake --install BUILD --prefix PREFIX` puts
#   PREFIX/bin/ragyard                          the game
#   PREFIX/share/ragyard/                       its art and sounds (manifest.json, sprites/, sounds/)
#   PREFIX/share/applications/ragyard.desktop   the menu entry
#   PREFIX/share/icons/hicolor/NxN/apps/ragyard.png
#   PREFIX/share/man/man6/ragyard.6             the manual page
#   PREFIX/share/doc/ragyard/README.md
# The installed game finds its assets from its own place (../share/ragyard beside bin/).
# `cpack` (scripts/package) makes a Debian package of the same layout.
include(GNUInstallDirs)

install(TARGETS ragyard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/ragyard
        PATTERN "icons" EXCLUDE
        PATTERN "README.md" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ragyard.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/ragyard-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ragyard.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ragyard.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ragyard)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ragyard)
set(CPACK_PACKAGE_VERSION_MAJOR 0)
set(CPACK_PACKAGE_VERSION_MINOR 1)
set(CPACK_PACKAGE_VERSION_PATCH 0)
set(CPACK_PACKAGE_CONTACT "Ragyard developers <ragyard@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2D ragdoll physics sandbox")
set(CPACK_PACKAGE_DESCRIPTION "Drop people and objects into a side-on scene, drag and fling them, and see what happens.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/ragyard/ragyard")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the game links (SDL2, Box2D, stb, the C++ runtime) come from dpkg-shlibdeps;
# OpenGL is opened by SDL at run time, and the interface's font is a file.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, fonts-dejavu-core")
include(CPack)
