// The one global registry of the services, with the install root and the process name.
#pragma once

#include <string>

#include "store/LogService.h"
#include "store/SessionService.h"
#include "store/SystemService.h"
#include "store/UserService.h"

namespace Qmsy::Service {

// Exactly one instance exists, built before `main` and destroyed at normal exit; reached
// through getInstance(). It keeps the install root, on which every path of the install tree
// is built, and the process name. The services are held by value, built in the constructor
// without opening any database file, and destroyed in reverse order.
class ServiceManager {
  public:
    virtual ~ServiceManager();
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;

    // The global instance.
    static ServiceManager& getInstance();
    // Stores the install root and the process name, replacing what was there. The console
    // calls it once at start-up with its own directory and "zezoda.did"; tests with a
    // temporary directory.
    static void setBase(const std::string& basePath, const std::string& processName);

    // The install root; empty before setBase.
    std::string getBasePath() const;
    // The process name; empty before setBase.
    std::string getProcessName() const;

    // The services: the members themselves, the same object on every call, valid as long as
    // the process.
    UserService& getUserService() noexcept { return userService_; }
    LogService& getLogService() noexcept { return logService_; }
    SystemService& getSystemService() noexcept { return systemService_; }
    SessionService& getSessionService() noexcept { return sessionService_; }

  private:
    ServiceManager();

    std::string basePath_;
    std::string processName_;
    UserService userService_;
    LogService logService_;
    SystemService systemService_;
    SessionService sessionService_;
};

}  // namespace Qmsy::Service
