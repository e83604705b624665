# The system libraries found through pkg-config, looked up once for the whole
# tree: IMAP and SMTP (libetpan), MIME (GMime), libsodium, cpp-httplib, the
# HTML parser (gumbo), calendars (libical) and the public-suffix list (libpsl);
# ICU through CMake.
find_package(PkgConfig REQUIRED)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto SSL)
find_package(nlohmann_json REQUIRED)
# Look-alike characters and mixed scripts (UTS #39) in the screening engine.
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(LIBETPAN REQUIRED IMPORTED_TARGET libetpan)
pkg_check_modules(GMIME REQUIRED IMPORTED_TARGET gmime-3.0)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
pkg_check_modules(LIBICAL REQUIRED IMPORTED_TARGET libical)
pkg_check_modules(PSL REQUIRED IMPORTED_TARGET libpsl)
