// The entry of the module "zezoda-remote.so": the code that reaches other systems (the
// groupware, the mail server) and Poco's logging.
//
// The console is started once per request, and Poco's network and TLS libraries with OpenSSL
// and the shared C++ runtime they need cost every process that loads them at start, most of
// a page's time. The program therefore keeps that code in a module beside it, loaded the
// first time a request needs it (console/RemoteModule.h): pages that reach no other system
// never load it. Programs and tests that link the module's code (the qmsy_remote library)
// use it in place, without a file.
#pragma once

#include <stdexcept>
#include <string>

namespace Qmsy::CGI {
class CgiAPIClient;
}

namespace Qmsy::Remote {

// The module's file name, in the directory of the running program's file.
constexpr char MODULE_FILE[] = "zezoda-remote.so";
// The name of the module's one exported function.
constexpr char ENTRY_SYMBOL[] = "qmsy_remote_entry";

// A failure raised by the network or mail library behind the module (Poco's exception family),
// with the library's text (its displayText) as what(); or the module that cannot be loaded.
// Defined by the program (console/RemoteModule.cpp), so that the program and the module
// share one type.
class RemoteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    ~RemoteError() override;
};

// What the module offers. The functions throw what the code behind them throws
// (Qmsy::Exception and the standard exceptions), and RemoteError in place of Poco's exceptions.
struct Entry {
    // A new groupware client of the pages; the caller owns it. Its calls throw as above.
    CGI::CgiAPIClient* (*createCgiAPIClient)();
    // Service::AlertMailService::sendAlert.
    void (*sendAlert)(const std::string& subject, const std::string& body);
    // Records, with Poco's logging at error priority on standard error, a lock directory that
    // could not be removed. Never throws.
    void (*logLockFailure)(const std::string& source, const std::string& text);
};

}  // namespace Qmsy::Remote

// The module's one exported function (ENTRY_SYMBOL).
extern "C" const Qmsy::Remote::Entry* qmsy_remote_entry();
