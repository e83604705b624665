# Where the installed files go, known before the targets are defined:
# fenro-cli finds its commands module through FENRO_PRIVATE_LIBDIR.
include(GNUInstallDirs)

# Debian's place for a program's own architecture-dependent libraries; they
# need no ldconfig run, so the package has no maintainer scripts.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(FENRO_PRIVATE_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/fenro")
else()
  set(FENRO_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/fenro")
endif()
