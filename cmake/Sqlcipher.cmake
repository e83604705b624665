# SQLCipher is built once by scripts/setup into a cache outside the build tree;
# this file turns that build into the imported target Fenro::sqlcipher.
if(DEFINED ENV{FENRO_CACHE_DIR})
  set(_fenro_cache "$ENV{FENRO_CACHE_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_fenro_cache "$ENV{XDG_CACHE_HOME}/fenro")
else()
  set(_fenro_cache "$ENV{HOME}/.cache/fenro")
endif()
set(FENRO_SQLCIPHER_DIR "${_fenro_cache}/sqlcipher-ad3ee0e551de" CACHE PATH "Folder of the SQLCipher build made by scripts/setup")

if(NOT EXISTS "${FENRO_SQLCIPHER_DIR}/lib/libsqlcipher.a")
  message(FATAL_ERROR "SQLCipher is not built in ${FENRO_SQLCIPHER_DIR}; run scripts/setup first")
endif()

add_library(Fenro::sqlcipher STATIC IMPORTED)
set_target_properties(Fenro::sqlcipher PROPERTIES
  IMPORTED_LOCATION "${FENRO_SQLCIPHER_DIR}/lib/libsqlcipher.a"
  INTERFACE_INCLUDE_DIRECTORIES "${FENRO_SQLCIPHER_DIR}/include"
  INTERFACE_COMPILE_DEFINITIONS "SQLITE_HAS_CODEC"
  INTERFACE_LINK_LIBRARIES "OpenSSL::Crypto;Threads::Threads;${CMAKE_DL_LIBS};m")
find_package(Threads REQUIRED)
