/*
 * Builds the table of awkward URI settings and checks a client's log and thrown text against one
 * row of it. The log must hold the expected masked URI, the thrown text must begin as expected,
 * and the marker "Qz9" that every password holds must appear in neither.
 */
#include "tests/support/OddUriSettings.h"

#include <gtest/gtest.h>

namespace QmsyTest {

std::vector<OddUriSetting> oddUriSettings(const std::string& host, const std::string& invalidLine) {
    // The masked form replaces the user and the password with eight asterisks before the host.
    const std::string masked = "http://********@" + host;
    return {
        {"HOST_URI=u:Qz9word@" + host + ":80", invalidLine + "********@" + host + ":80",
         "Null pointer"},
        {"HOST_URI=http://u:Qz9/word@" + host + "/", "HOST_URI: " + masked + "/",
         "Syntax error: HOST_URI is not a URI: " + masked + "/"},
        {"HOST_URI=http://u:/Qz9word@" + host, "HOST_URI " + masked + ": no TLS to another machine",
         ""},
        {"HOST_URI=http://u@v:Qz9word@" + host + "/", "HOST_URI: " + masked + "/", ""},
        {"HV_PROXY_URI=http://p:Qz9/word@proxy.example:3128", "",
         "Syntax error: the proxy setting is not a URI: http://********@proxy.example:3128"},
    };
}

void expectPasswordKeptOut(const OddUriSetting& setting, const std::string& log,
                           const std::string& thrown) {
    EXPECT_NE(std::string::npos, log.find(setting.logged)) << setting.lines;
    // A row whose thrown text is "" compares an empty prefix, so this check passes with or without
    // an exception; the password check below still applies.
    EXPECT_EQ(setting.thrown, thrown.substr(0, setting.thrown.size())) << setting.lines;
    // Searching the log and the thrown text joined catches the password in either.
    EXPECT_EQ(std::string::npos, (log + thrown).find("Qz9")) << setting.lines;
}

}  // namespace QmsyTest
