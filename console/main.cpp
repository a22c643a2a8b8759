// The console's entry: one CGI request per process.
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <iostream>

#include "console/CGI.h"
#include "console/Messages.h"
#include "runtime/Logger.h"
#include "runtime/Termination.h"

int main(int argc, char** argv) {
    // A web server ends a request past its time-out with SIGTERM: the request then unwinds,
    // releasing what it holds, instead of dying with a user's lock directory left behind.
    Qmsy::Termination::install();
    // What the program creates (data files, lock directories, the log) is kept from other
    // local accounts whatever the web server's umask: owner read-write, group read.
    ::umask(::umask(0) | S_IWGRP | S_IRWXO);
    // Standard output carries the answer; echoed log lines go to standard error.
    Qmsy::Logger::setEchoStream(stderr);
    Qmsy::CGI::CGI cgi;
    try {
        if (!cgi.initialize(argc > 0 && argv[0] != nullptr ? argv[0] : "")) {
            return 1;
        }
        cgi.run();
    } catch (const std::exception& e) {
        Qmsy::Logger::error(std::string("start-up failed: ") + e.what());
        cgi.answerError(Qmsy::CGI::Message::UNEXPECTED_ERROR);
        cgi.printResponse(std::cout);
    } catch (...) {
        Qmsy::Logger::error("start-up failed.");
        cgi.answerError(Qmsy::CGI::Message::UNEXPECTED_ERROR);
        cgi.printResponse(std::cout);
    }
    return 0;
}
