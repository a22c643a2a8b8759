// The entry of the module that reaches other systems: the pages' groupware client, the alert
// mail and Poco's logging of lock failures. Poco's exceptions end here: callers see
// RemoteError with the library's text, so that the program itself never needs Poco.
#include <Poco/ConsoleChannel.h>
#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <iostream>
#include <memory>

#include "console/HvTCgiAPIClient.h"
#include "remote/RemoteEntry.h"
#include "store/AlertMailService.h"

namespace Qmsy::Remote {

namespace {

template <typename Call>
auto translated(const Call& call) -> decltype(call()) {
    try {
        return call();
    } catch (const Poco::Exception& e) {
        throw RemoteError(e.displayText());
    }
}

// The groupware client with Poco's exceptions turned into RemoteError.
class TranslatingClient : public CGI::CgiAPIClient {
  public:
    TranslatingClient() : client_(std::make_unique<CGI::HvTCgiAPIClient>()) {}

    void setAccount(const std::string& loginId, const std::string& password) override {
        translated([&] { client_->setAccount(loginId, password); });
    }
    void setAccountFromLogin(const CGI::LoginUser& loginUser) override {
        translated([&] { client_->setAccountFromLogin(loginUser); });
    }
    Entity::HvTUser& authenticate() override {
        return translated([&]() -> Entity::HvTUser& { return client_->authenticate(); });
    }
    int getUsersCount(const std::string& groupId) override {
        return translated([&] { return client_->getUsersCount(groupId); });
    }
    std::vector<Entity::HvTUser> getAllUsers() override {
        return translated([&] { return client_->getAllUsers(); });
    }
    std::vector<Entity::HvTUser> getUsers(const std::string& groupId, int offset,
                                          int count) override {
        return translated([&] { return client_->getUsers(groupId, offset, count); });
    }
    Entity::HvTUser getUserInfo(int hvUserId) override {
        return translated([&] { return client_->getUserInfo(hvUserId); });
    }
    std::vector<Entity::HvTGroup> getGroups() override {
        return translated([&] { return client_->getGroups(); });
    }

  private:
    std::unique_ptr<CGI::HvTCgiAPIClient> client_;
};

CGI::CgiAPIClient* createCgiAPIClient() {
    return translated([] { return new TranslatingClient(); });
}

void sendAlert(const std::string& subject, const std::string& body) {
    translated([&] { Service::AlertMailService().sendAlert(subject, body); });
}

// Writes to standard error, never to standard output, which carries the console's response.
Poco::Logger& lockLogger() {
    static Poco::Logger& logger = []() -> Poco::Logger& {
        Poco::Logger& created = Poco::Logger::get("qmsy.UserService.lock");
        created.setChannel(new Poco::ConsoleChannel(std::cerr));
        created.setLevel(Poco::Message::PRIO_ERROR);
        return created;
    }();
    return logger;
}

void logLockFailure(const std::string& source, const std::string& text) {
    try {
        lockLogger().log(Poco::Message(source, text, Poco::Message::PRIO_ERROR));
    } catch (...) {
        // The program's own log records the failure as well.
    }
}

constexpr Entry ENTRY = {&createCgiAPIClient, &sendAlert, &logLockFailure};

}  // namespace

}  // namespace Qmsy::Remote

extern "C" const Qmsy::Remote::Entry* qmsy_remote_entry() {
    return &Qmsy::Remote::ENTRY;
}
