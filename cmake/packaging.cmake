# What `cmake --install` puts where, and the two Debian packages CPack builds from it: the game
# (brinewake) and the high-score service with its systemd unit (brinewake-scores).
include(GNUInstallDirs)

install(TARGETS brinewake RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/brinewake.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/brinewake.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT game)

install(TARGETS brinewake-scores RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT scores)
# The unit as deployed by hand starts the program from /usr/local/bin; the package's is where the
# package puts it.
file(READ ${PROJECT_SOURCE_DIR}/server/deploy/brinewake-scores.service BRINEWAKE_UNIT)
string(REPLACE "/usr/local/bin/brinewake-scores" "/usr/${CMAKE_INSTALL_BINDIR}/brinewake-scores" BRINEWAKE_UNIT
               "${BRINEWAKE_UNIT}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/brinewake-scores.service "${BRINEWAKE_UNIT}")
install(FILES ${PROJECT_BINARY_DIR}/packaging/brinewake-scores.service DESTINATION lib/systemd/system
        COMPONENT scores)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brinewake)
set(CPACK_PACKAGE_VENDOR "Brinewake")
set(CPACK_PACKAGE_CONTACT "Brinewake developers <dev@brinewake.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game scores)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries each program links come from dpkg-shlibdeps, so the packages name exactly what a
# fresh Debian 12 must add.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME brinewake)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_COMPONENT_GAME_DESCRIPTION
    "Submarine arcade game\n A submarine in the foreground sinks the surface ships crossing twelve lanes; a deck gun takes on aircraft.")
# The text of every label and banner is drawn in DejaVu Sans.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_SCORES_PACKAGE_NAME brinewake-scores)
set(CPACK_DEBIAN_SCORES_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SCORES_DESCRIPTION
    "Brinewake global high-score service\n Keeps the game's global high-score tables (SQLite or PostgreSQL) and serves the leaderboard page.")
set(CPACK_DEBIAN_SCORES_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SCORES_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/packaging/scores/postinst;${PROJECT_SOURCE_DIR}/packaging/scores/prerm;${PROJECT_SOURCE_DIR}/packaging/scores/postrm")
include(CPack)
