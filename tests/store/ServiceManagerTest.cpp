#include "store/ServiceManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/ChildProcess.h"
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
    QmsyTest::ChildSpec child;
    child.program = "/proc/self/exe";
    child.argv = {"store_tests", "--gtest_list_tests"};
    child.workingDirectory = dir.path();
    const QmsyTest::ChildResult result = QmsyTest::runChild(child);
    EXPECT_EQ(0, result.status) << result.errors;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
