#include "store/ServiceManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
