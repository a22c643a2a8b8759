#include "store/PathResolver.h"

#include <boost/filesystem.hpp>

#include "runtime/Constants.h"
#include "store/FormatInt.h"
#include "store/ServiceManager.h"
#include "store/SqliteException.h"

namespace PathResolver {

namespace {

namespace fs = boost::filesystem;
namespace Const = Qmsy::Const;

// A type whose path is its parent type's path joined with a name.
struct Entry {
    int32_t type;
    int32_t parent;
    const char* name;
};

// Types of getPath; the parent is resolved by getPath.
constexpr Entry FIXED[] = {
    {PathType::SYSTEM_DB, PathType::SYSTEM_DIR, Const::SYSTEM_DB},
    {PathType::USERS_DB, PathType::USERS_DIR, Const::USERS_DB},
    {PathType::SESSION_DB, PathType::USERS_DIR, Const::SESSION_DB},
    {PathType::INI_FILE, PathType::BIN_DIR, Const::INI_FILE},
    {PathType::PROPERTY_FILE, PathType::BIN_DIR, Const::PROPERTY_FILE},
    {PathType::QMSY_HV_FILE, PathType::BIN_DIR, Const::QMSY_HV_FILE},
    {PathType::QMSY_CD_FILE, PathType::BIN_DIR, Const::QMSY_CD_FILE},
    {PathType::BIN_DIR, PathType::BASE_DIR, Const::BIN_DIR},
    {PathType::DATA_DIR, PathType::BASE_DIR, Const::DATA_DIR},
    {PathType::SYSTEM_DIR, PathType::DATA_DIR, Const::SYSTEM_DIR},
    {PathType::USERS_DIR, PathType::DATA_DIR, Const::USERS_DIR},
    {PathType::BACKUP_DIR, PathType::DATA_DIR, Const::BACKUP_DIR},
    {PathType::LOG_DIR, PathType::DATA_DIR, Const::LOG_DIR},
    {PathType::PAGE_DIR, PathType::BASE_DIR, Const::PAGE_DIR},
};

// Types of getPartPath inside the directory that the part names.
constexpr Entry IN_PART_DIR[] = {
    {PathType::USER_DB, PathType::USER_DIR, Const::USER_DB},
    {PathType::AUTH_DB, PathType::USER_DIR, Const::AUTH_DB},
    {PathType::HALVERNS_USER_DB, PathType::USER_DIR, Const::HALVERNS_USER_DB},
    {PathType::CALENDAR_DB, PathType::USER_DIR, Const::CALENDAR_DB},
    {PathType::CALENDAR_LINK_DB, PathType::USER_DIR, Const::CALENDAR_LINK_DB},
    {PathType::USER_SETTINGS_DB, PathType::USER_DIR, Const::USER_SETTINGS_DB},
    {PathType::SYSTEM_LOG_DB, PathType::LOG_MONTH_DIR, Const::SYSTEM_LOG_DB},
};

// Types of getPartPath named by the part itself, followed by "." and the name when there is
// one, inside a getPath type.
constexpr Entry NAMED_BY_PART[] = {
    {PathType::USER_DIR, PathType::USERS_DIR, ""},
    {PathType::BACKUP_SUB_DIR, PathType::BACKUP_DIR, ""},
    {PathType::LOG_MONTH_DIR, PathType::LOG_DIR, ""},
    {PathType::USER_LOCK_DIR, PathType::USERS_DIR, Const::LOCK_SUFFIX},
};

// Types of getTwoPartPath: the second part inside the getPartPath type of the first.
constexpr Entry TWO_PARTS[] = {
    {PathType::BACKUP_FILE, PathType::BACKUP_SUB_DIR, ""},
    {PathType::USER_LOG_DB, PathType::LOG_MONTH_DIR, ""},
};

template <size_t N>
const Entry* find(const Entry (&entries)[N], int32_t type) {
    for (const Entry& entry : entries) {
        if (entry.type == type) {
            return &entry;
        }
    }
    return nullptr;
}

std::string root() {
    return Qmsy::Service::ServiceManager::getInstance().getBasePath();
}

std::string join(const std::string& parent, const std::string& name) {
    fs::path path(parent);
    path /= name;
    return path.string();
}

// A directory type's path is created when it is not an existing directory; a file type's
// path is returned as it is.
std::string finish(int32_t type, const std::string& path) {
    if (type > 1000 && !fs::is_directory(path)) {
        fs::create_directory(path);
    }
    return path;
}

}  // namespace

std::string getPath(int32_t type) {
    if (const Entry* entry = find(FIXED, type)) {
        return finish(type, join(getPath(entry->parent), entry->name));
    }
    if (type == PathType::ROOT_DIR) {
        return finish(type, root());
    }
    if (type == PathType::GROUPWARE_VERSION_FILE) {
        return join(join(getPath(PathType::ROOT_DIR), Const::DATA_DIR),
                    Const::GROUPWARE_VERSION_FILE);
    }
    // BASE_DIR and every unlisted type: the root itself is neither tested nor created.
    return finish(type, join(root(), Const::BASE_DIR));
}

std::string getPartPath(int32_t type, const std::string& part) {
    if (const Entry* entry = find(IN_PART_DIR, type)) {
        return join(getPartPath(entry->parent, part), entry->name);
    }
    if (const Entry* entry = find(NAMED_BY_PART, type)) {
        const std::string name = *entry->name == '\0' ? part : part + "." + entry->name;
        return finish(type, join(getPath(entry->parent), name));
    }
    // An unlisted directory type has no path, and an empty path cannot be created.
    return finish(type, std::string());
}

std::string usersIdPart(int32_t usersId) {
    if (usersId <= 0) {
        throw Qmsy::DB::SelectException("ID IS NULL");
    }
    return Qmsy::formatInt("%d", usersId);
}

std::string getTwoPartPath(int32_t type, const std::string& first, const std::string& second) {
    if (const Entry* entry = find(TWO_PARTS, type)) {
        return join(getPartPath(entry->parent, first), second);
    }
    return std::string();
}

}  // namespace PathResolver
