# Third-party libraries, all from the distribution's packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS regex filesystem date_time)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Poco REQUIRED COMPONENTS Foundation Net NetSSL Crypto XML Util)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(CTEMPLATE REQUIRED IMPORTED_TARGET libctemplate)

find_path(PICOJSON_INCLUDE_DIR picojson.h REQUIRED)
add_library(qmsy_picojson INTERFACE)
target_include_directories(qmsy_picojson SYSTEM INTERFACE ${PICOJSON_INCLUDE_DIR})
