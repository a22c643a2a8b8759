# Third-party libraries, all from the distribution's packages.
#
# The console is started once per request, so what the dynamic loader does at start is paid
# on every page. The libraries the distribution also ships as archives (Crypto++, ICU, Boost,
# ctemplate, SQLite) are linked statically: their code is bound when the program is linked,
# not at every start. Poco and OpenSSL stay shared (Poco ships no archives).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(Boost_USE_STATIC_LIBS ON)
find_package(Boost 1.74 REQUIRED COMPONENTS regex filesystem date_time)

# A library's archive as an imported target with the archives and libraries it needs in
# turn (an archive lists none of its own).
function(qmsy_archive target archive)
  find_library(QMSY_ARCHIVE_${archive} NAMES ${archive} REQUIRED)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${QMSY_ARCHIVE_${archive}}"
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
qmsy_archive(ICU::data libicudata.a)
qmsy_archive(ICU::uc libicuuc.a ICU::data ${CMAKE_DL_LIBS} Threads::Threads)
qmsy_archive(ICU::i18n libicui18n.a ICU::uc)
qmsy_archive(SQLite::SQLite3 libsqlite3.a ${CMAKE_DL_LIBS} Threads::Threads m)
# Debian's Boost.Regex is built on ICU.
set_property(TARGET Boost::regex APPEND PROPERTY INTERFACE_LINK_LIBRARIES ICU::i18n ICU::uc)

find_package(OpenSSL REQUIRED)
find_package(Poco REQUIRED COMPONENTS Foundation Net NetSSL Crypto XML Util)
# The parser under Poco's XML library, called directly for a check of a reply's bounds before
# its document is built.
find_package(EXPAT REQUIRED)

# Crypto++ and ctemplate: the archive, with the compile flags pkg-config gives.
function(qmsy_pkg_archive target module archive)
  pkg_check_modules(${target}_PC REQUIRED ${module})
  qmsy_archive(PkgConfig::${target} ${archive} Threads::Threads)
  set_target_properties(PkgConfig::${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${${target}_PC_INCLUDE_DIRS}"
    INTERFACE_COMPILE_OPTIONS "${${target}_PC_CFLAGS_OTHER}")
endfunction()
qmsy_pkg_archive(CRYPTOPP libcrypto++ libcrypto++.a)
qmsy_pkg_archive(CTEMPLATE libctemplate libctemplate.a)

find_path(PICOJSON_INCLUDE_DIR picojson.h REQUIRED)
add_library(qmsy_picojson INTERFACE)
target_include_directories(qmsy_picojson SYSTEM INTERFACE ${PICOJSON_INCLUDE_DIR})
