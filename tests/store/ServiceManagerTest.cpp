#include "store/ServiceManager.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/TempDir.h"

namespace {

using Qmsy::Service::ServiceManager;

TEST(ServiceManagerTest, RootAndProcessNameAreEmptyUntilSet) {
    // A fresh process: the re-executed test binary runs only this statement.
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    EXPECT_EXIT(
        {
            const ServiceManager& manager = ServiceManager::getInstance();
            std::exit(manager.getBasePath().empty() && manager.getProcessName().empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ServiceManagerTest, SetBaseReplacesBothTextsOfTheOneInstance) {
    ServiceManager& first = ServiceManager::getInstance();
    EXPECT_EQ(&first, &ServiceManager::getInstance());

    ServiceManager::setBase("/srv/cgi-bin", "zezoda.did");
    EXPECT_EQ("/srv/cgi-bin", first.getBasePath());
    EXPECT_EQ("zezoda.did", first.getProcessName());

    ServiceManager::setBase("/other", "other.cgi");
    EXPECT_EQ("/other", ServiceManager::getInstance().getBasePath());
    EXPECT_EQ("other.cgi", ServiceManager::getInstance().getProcessName());
}

TEST(ServiceManagerTest, GettersReturnTheMembersThemselves) {
    ServiceManager& manager = ServiceManager::getInstance();
    EXPECT_EQ(&manager.getLogService(), &ServiceManager::getInstance().getLogService());
    EXPECT_EQ(&manager.getSystemService(), &ServiceManager::getInstance().getSystemService());
}

// The program, started in an empty directory, builds and destroys its registry without
// creating anything there: with no install root set, any path would be resolved there.
TEST(ServiceManagerTest, BuildingAndDestroyingTheRegistryCreatesNoFile) {
    const QmsyTest::TempDir dir;
    const pid_t child = fork();
    ASSERT_LE(0, child);
    if (child == 0) {
        if (chdir(dir.path().c_str()) == 0) {
            execl("/proc/self/exe", "store_tests", "--gtest_list_tests",
                  static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
