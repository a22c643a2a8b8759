// Every file and directory of the install tree by its PathType.
#pragma once

#include <cstdint>
#include <string>

#include "store/PathType.h"

// Paths under the install root that ServiceManager keeps. On return every directory type
// on the way to the result exists (each is tested, and created with mode 0777 less the
// umask when missing); a file is never created. Nothing is cached. Each function throws
// boost::filesystem::filesystem_error when a directory cannot be tested ("status") or
// created ("create_directory").
namespace PathResolver {

// A file or directory type that takes no part; an unlisted type gives <root>/qmsy,
// created when the type is above 1000.
std::string getPath(int32_t type);
// A type whose last element is made of `part`: a users-row id in decimal or a month
// "YYYYMM". An unlisted type up to 1000 gives the empty text; above 1000 it fails with the
// create-directory error for the empty path.
std::string getPartPath(int32_t type, const std::string& part);
// The part that names a user's files and lock directory: the users-row id in decimal.
// Throws Qmsy::DB::SelectException "ID IS NULL" for an id of 0 or less, so that no per-user
// path is ever made for a user without a row.
std::string usersIdPart(int32_t usersId);
// A type made of two parts (the backup file; a month and a users-row id for a user's log).
// An unlisted type gives the empty text.
std::string getTwoPartPath(int32_t type, const std::string& first, const std::string& second);

}  // namespace PathResolver
