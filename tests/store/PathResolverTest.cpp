/*
 * Checks how PathResolver maps path types onto a fresh install root per case. Each type, given
 * zero, one or two parts, resolves to a fixed layout, mostly under root/qmsy. Resolving creates
 * the directories the path needs, but not the file itself or deeper directories. Each table row
 * holds the type, the parts, the expected relative path, the directories that must exist and one
 * path that must not. Further cases cover the root itself and the boost filesystem_error raised
 * when a directory cannot be made.
 */
#include "store/PathResolver.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "store/ServiceManager.h"
#include "tests/store/StoreFixture.h"

namespace {

using Qmsy::Service::ServiceManager;
namespace fs = std::filesystem;

class PathResolverTest : public QmsyTest::StoreTest {
  protected:
    // A fresh install root for one case.
    std::string freshRoot() {
        // A new numbered root per call keeps directories made by one case from satisfying the
        // next.
        const std::string root = dir_.file("root" + std::to_string(++roots_));
        fs::create_directory(root);
        // setBase points every later resolution at this root.
        ServiceManager::setBase(root, "zezoda.did");
        return root;
    }

    static bool isDirectory(const std::string& path) { return fs::is_directory(path); }
    static bool exists(const std::string& path) { return fs::exists(path); }

    int roots_ = 0;
};

struct Case {
    int32_t type;
    std::vector<std::string> parts;
    const char* expected;           // relative to the root; "" for the empty text
    std::vector<const char*> made;  // directories that exist afterwards
    const char* absent;             // what must not exist afterwards (nullptr: nothing)
};

std::string resolve(const Case& c) {
    // The number of parts picks getPath, getPartPath or getTwoPartPath.
    switch (c.parts.size()) {
        case 0:
            return PathResolver::getPath(c.type);
        case 1:
            return PathResolver::getPartPath(c.type, c.parts[0]);
        default:
            return PathResolver::getTwoPartPath(c.type, c.parts[0], c.parts[1]);
    }
}

TEST_F(PathResolverTest, ResolvesEveryTypeAndCreatesOnlyItsDirectories) {
    // Some rows differ from the usual pattern. USER_DB without a part resolves to qmsy but creates
    // nothing, while the unknown type 1500 resolves to qmsy and creates it. USER_DIR drops an
    // empty part and a leading slash. A part count the type does not take yields the empty text
    // and creates nothing. GROUPWARE_VERSION_FILE sits outside qmsy, and its data directory is not
    // made.
    const Case cases[] = {
        {PathType::USERS_DB,
         {},
         "qmsy/data/users/users",
         {"qmsy/data/users"},
         "qmsy/data/users/users"},
        {PathType::SYSTEM_DB,
         {},
         "qmsy/data/system/system",
         {"qmsy/data/system"},
         "qmsy/data/system/system"},
        {PathType::SESSION_DB,
         {},
         "qmsy/data/users/session",
         {"qmsy/data/users"},
         "qmsy/data/users/session"},
        {PathType::INI_FILE, {}, "qmsy/bin/qmsy.ini", {"qmsy/bin"}, "qmsy/bin/qmsy.ini"},
        {PathType::PROPERTY_FILE, {}, "qmsy/bin/qmsy.property", {"qmsy/bin"}, nullptr},
        {PathType::QMSY_HV_FILE, {}, "qmsy/bin/qmsy_hv", {"qmsy/bin"}, nullptr},
        {PathType::QMSY_CD_FILE, {}, "qmsy/bin/qmsy_cd", {"qmsy/bin"}, nullptr},
        {PathType::GROUPWARE_VERSION_FILE, {}, "data/version", {}, "data"},
        {PathType::BASE_DIR, {}, "qmsy", {"qmsy"}, "qmsy/data"},
        {PathType::BIN_DIR, {}, "qmsy/bin", {"qmsy/bin"}, nullptr},
        {PathType::DATA_DIR, {}, "qmsy/data", {"qmsy/data"}, "qmsy/data/users"},
        {PathType::SYSTEM_DIR, {}, "qmsy/data/system", {"qmsy/data/system"}, nullptr},
        {PathType::USERS_DIR, {}, "qmsy/data/users", {"qmsy/data/users"}, nullptr},
        {PathType::BACKUP_DIR, {}, "qmsy/data/backup", {"qmsy/data/backup"}, nullptr},
        {PathType::LOG_DIR, {}, "qmsy/data/log", {"qmsy/data/log"}, nullptr},
        {PathType::PAGE_DIR, {}, "qmsy/page", {"qmsy/page"}, nullptr},
        {PathType::USER_DB, {}, "qmsy", {}, "qmsy"},
        {1500, {}, "qmsy", {"qmsy"}, nullptr},
        {PathType::USER_DB,
         {"12"},
         "qmsy/data/users/12/user",
         {"qmsy/data/users/12"},
         "qmsy/data/users/12/user"},
        {PathType::AUTH_DB, {"12"}, "qmsy/data/users/12/auth", {"qmsy/data/users/12"}, nullptr},
        {PathType::HALVERNS_USER_DB,
         {"12"},
         "qmsy/data/users/12/halverns_user",
         {"qmsy/data/users/12"},
         nullptr},
        {PathType::CALENDAR_DB,
         {"12"},
         "qmsy/data/users/12/calendar",
         {"qmsy/data/users/12"},
         nullptr},
        {PathType::CALENDAR_LINK_DB,
         {"12"},
         "qmsy/data/users/12/calendar_link",
         {"qmsy/data/users/12"},
         nullptr},
        {PathType::USER_SETTINGS_DB,
         {"12"},
         "qmsy/data/users/12/user_settings",
         {"qmsy/data/users/12"},
         nullptr},
        {PathType::SYSTEM_LOG_DB,
         {"201401"},
         "qmsy/data/log/201401/system",
         {"qmsy/data/log/201401"},
         "qmsy/data/log/201401/system"},
        {PathType::USER_LOCK_DIR,
         {"12"},
         "qmsy/data/users/12.lock",
         {"qmsy/data/users"},
         "qmsy/data/users/12.lock"},
        {PathType::USER_DIR, {"12"}, "qmsy/data/users/12", {"qmsy/data/users/12"}, nullptr},
        {PathType::USER_DIR, {""}, "qmsy/data/users", {"qmsy/data/users"}, nullptr},
        {PathType::USER_DIR, {"/5"}, "qmsy/data/users/5", {"qmsy/data/users/5"}, nullptr},
        {PathType::BACKUP_SUB_DIR,
         {"20140105"},
         "qmsy/data/backup/20140105",
         {"qmsy/data/backup/20140105"},
         nullptr},
        {PathType::LOG_MONTH_DIR,
         {"201401"},
         "qmsy/data/log/201401",
         {"qmsy/data/log/201401"},
         nullptr},
        {PathType::USERS_DB, {"1"}, "", {}, "qmsy"},
        {PathType::BACKUP_FILE,
         {"20140105", "5.ics"},
         "qmsy/data/backup/20140105/5.ics",
         {"qmsy/data/backup/20140105"},
         "qmsy/data/backup/20140105/5.ics"},
        {PathType::USER_LOG_DB,
         {"201401", "5"},
         "qmsy/data/log/201401/5",
         {"qmsy/data/log/201401"},
         "qmsy/data/log/201401/5"},
        {PathType::SYSTEM_LOG_DB, {"201401", "5"}, "", {}, "qmsy"},
    };
    for (const auto& c : cases) {
        const std::string root = freshRoot();
        // An empty expected value is compared as is, without the root prefix.
        const std::string expected = *c.expected == '\0' ? "" : root + "/" + c.expected;
        EXPECT_EQ(expected, resolve(c)) << c.type;
        for (const char* dir : c.made) {
            EXPECT_TRUE(isDirectory(root + "/" + dir)) << c.type << " " << dir;
        }
        if (c.absent != nullptr) {
            // For example, USERS_DB makes qmsy/data/users but not the users file in it.
            EXPECT_FALSE(exists(root + "/" + c.absent)) << c.type << " " << c.absent;
        }
    }
}

TEST_F(PathResolverTest, RootDirectoryIsTheInstallRootItself) {
    const std::string root = freshRoot();
    EXPECT_EQ(root, PathResolver::getPath(PathType::ROOT_DIR));

    const std::string missing = dir_.file("new-root");
    // A root that does not exist yet is created when ROOT_DIR is resolved.
    ServiceManager::setBase(missing, "zezoda.did");
    EXPECT_EQ(missing, PathResolver::getPath(PathType::ROOT_DIR));
    EXPECT_TRUE(isDirectory(missing));

    // A trailing slash on the base is not doubled in resolved paths.
    ServiceManager::setBase(dir_.path() + "/", "zezoda.did");
    EXPECT_EQ(dir_.path() + "/qmsy/bin", PathResolver::getPath(PathType::BIN_DIR));
}

TEST_F(PathResolverTest, DirectoryThatCannotBeCreatedRaisesTheFileSystemError) {
    const std::string root = freshRoot();
    fs::create_directory(root + "/qmsy");
    // A regular file named data blocks every path below qmsy/data.
    std::ofstream(root + "/qmsy/data") << "a regular file";
    const std::function<std::string()> resolutions[] = {
        [] { return PathResolver::getPath(PathType::USERS_DB); },
        [] { return PathResolver::getPath(PathType::DATA_DIR); },
        [] { return PathResolver::getPartPath(PathType::CALENDAR_LINK_DB, "12"); },
        [] { return PathResolver::getTwoPartPath(PathType::USER_LOG_DB, "201401", "5"); },
        [] { return PathResolver::getPartPath(1500, "12"); },
    };
    for (const auto& resolve : resolutions) {
        try {
            resolve();
            ADD_FAILURE() << "resolved below a regular file";
        } catch (const boost::filesystem::filesystem_error& e) {
            // The error text names the create_directory operation that failed.
            EXPECT_NE(std::string::npos, std::string(e.what()).find("create_directory"))
                << e.what();
        }
    }
    // Paths outside the blocked one still resolve and are created.
    EXPECT_EQ(root + "/qmsy/bin", PathResolver::getPath(PathType::BIN_DIR));
}

TEST_F(PathResolverTest, RootThatCannotBeMadeRaises) {
    // An empty root and a root whose parent is missing both raise, because the root is made
    // without its parents.
    for (const std::string& root : {std::string(), dir_.file("no/such/parent")}) {
        ServiceManager::setBase(root, "zezoda.did");
        EXPECT_THROW(PathResolver::getPath(PathType::ROOT_DIR), boost::filesystem::filesystem_error)
            << root;
    }
    ServiceManager::setBase(dir_.file("no/such/parent"), "zezoda.did");
    EXPECT_THROW(PathResolver::getPath(PathType::USERS_DB), boost::filesystem::filesystem_error);
    // The failed attempts leave no partial directory behind.
    EXPECT_FALSE(exists(dir_.file("no")));
}

}  // namespace
