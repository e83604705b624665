# Installation layout and the Debian package (cpack -G DEB).
#
# The executables go to bin/, the application's own shared libraries to a
# private lib/<arch>/fenro/ that the executables find through their run path, and the
# desktop entry, icons and AppStream metadata to share/. fenro-cli's commands
# module goes with the libraries. SQLCipher is linked
# statically into fenro_core; everything else comes from Debian's runtime
# packages, found by dpkg-shlibdeps.

# `install` and `cpack` install what is built and do not build the whole tree
# (the tests and benchmarks) first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The private library folder, FENRO_PRIVATE_LIBDIR, is set in InstallLayout.cmake.
set(fenro_libraries fenro_parsers fenro_mime fenro_core fenro_net fenro_store fenro_mail fenro_services fenro_ui
    fenro_app fenro_cli_commands)
set_target_properties(fenro fenro-cli PROPERTIES INSTALL_RPATH "$ORIGIN/../${FENRO_PRIVATE_LIBDIR}")
set_target_properties(${fenro_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS fenro fenro-cli RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS ${fenro_libraries} LIBRARY DESTINATION "${FENRO_PRIVATE_LIBDIR}" NAMELINK_SKIP)

set(linux_files "${PROJECT_SOURCE_DIR}/packaging/linux")
install(FILES "${linux_files}/io.github.fenro.Fenro.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${linux_files}/io.github.fenro.Fenro.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(DIRECTORY "${linux_files}/icons/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
install(FILES "${PROJECT_SOURCE_DIR}/assets/branding/fenro-mark.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME io.github.fenro.Fenro.svg)

# Debian wants the changelog compressed reproducibly, beside the copyright.
set(fenro_changelog "${PROJECT_BINARY_DIR}/packaging/changelog.gz")
add_custom_command(OUTPUT "${fenro_changelog}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/packaging"
  COMMAND gzip -9nc "${linux_files}/changelog" > "${fenro_changelog}"
  DEPENDS "${linux_files}/changelog" VERBATIM)
add_custom_target(fenro_changelog ALL DEPENDS "${fenro_changelog}")
install(FILES "${linux_files}/copyright" "${fenro_changelog}" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/fenro")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fenro)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "The Fenro developers <${FENRO_SUPPORT_EMAIL}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "local-first mail client for Gmail, Microsoft 365 and IMAP
Fenro reads and writes mail from Gmail, Microsoft 365 and any IMAP and SMTP
mailbox in one unified inbox kept in an encrypted local database, with
sender screening, a composer with undo send, and fenro-cli for the command
line.")
# The libraries the programs link; dpkg-shlibdeps names their packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${PROJECT_BINARY_DIR}/src" "${PROJECT_BINARY_DIR}/src/parsers")
# What the screens load at run time rather than link: QML modules, the
# platform plugins, the fonts and the credential store.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-window, \
qml6-module-qtquick-templates, qml6-module-qtquick-dialogs, qml6-module-qtquick-shapes, \
qml6-module-qtqml-workerscript, qt6-qpa-plugins, fonts-roboto, fonts-material-design-icons-iconfont")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, dbus-user-session")
include(CPack)
