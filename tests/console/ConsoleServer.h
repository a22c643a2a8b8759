// The console under lighttpd beside the groupware stand-in (scripts/console_server.py),
// reached over HTTP as a browser reaches it.
#pragma once

#include <gtest/gtest.h>

#include <Poco/Types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace QmsyTest {

// One HTTP answer.
struct Answer {
    int status = 0;
    // The Set-Cookie header values.
    std::vector<std::string> cookies;
    // The Location header of a redirect; empty without one.
    std::string location;
    std::string contentType;
    std::string body;
};

// Lays out the console with the seeded stand-ins in a fresh work directory, starts lighttpd
// and the relay stand-in, and stops them at the end. The ServiceManager is set on the
// console's install root, so the test reads and writes the console's own files.
class ConsoleServerTest : public ::testing::Test {
  protected:
    void SetUp() override { start({}); }
    void TearDown() override { stop(); }

    // Starts the servers with `options` added to the start command (console_server.py).
    void start(const std::vector<std::string>& options);
    void stop();

    // One request; `cookie` is the session id sent as "sync_session" (none when empty);
    // `host`, when not empty, is sent as the Host header in place of the server's address.
    Answer exchange(const std::string& method, const std::string& uri, const std::string& cookie,
                    const std::string& body = "", const std::string& host = "");
    // A GET of the console with `query` ("?..." or empty) and the Cookie header `cookies` as
    // given ("name=value; ..."; none when empty).
    Answer getWithCookies(const std::string& query, const std::string& cookies);
    // A GET of the console with `query` ("?..." or empty).
    Answer get(const std::string& query, const std::string& cookie = "");
    // Logs in through the option menu's link (GET) or its form (POST): checks that the login
    // answers "303 See Other" to a start page with one cookie line and no credentials in
    // its Location, sets `cookie` to the session id and returns the answer of the start page
    // loaded with it, as the browser does.
    Answer login(const std::string& loginId, const std::string& password, bool form,
                 std::string& cookie);
    // The administrator's first login, which registers the groupware's users, then taro's by
    // the option menu's link: `cookie` is set to taro's session id; returns taro's users id.
    int32_t loginTaro(std::string& cookie);
    // The console's log written so far.
    std::string log() const;
    // The groupware stand-in's request log, one JSON object a line.
    std::string standinLog() const;
    // lighttpd's error log written so far.
    std::string serverLog() const;

  private:
    Answer send(const std::string& method, const std::string& uri, const std::string& cookies,
                const std::string& body, const std::string& host);

  protected:
    TempDir work_;
    Poco::UInt16 port_ = 0;
    std::string root_;
    std::string log_;
    std::string relay_;
    std::string relayDir_;
    // The groupware user number of the seeded user "taro".
    int taro_ = 0;
};

}  // namespace QmsyTest
