/*
 * Builds child-process specs for the console program and hands them to runChild, so tests can
 * start it the way a web server would. cgiSpec fills in the program path, a one-element argv
 * holding argv0, and the environment. runCgi adds a fixed standard input. runCgiWithSilentInput
 * adds a silent input and a timeout. runTool runs any command and checks that it exits 0.
 */
#include "tests/console/CgiProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace QmsyTest {

namespace {

ChildSpec cgiSpec(const std::string& binary, const std::string& argv0,
                  const std::map<std::string, std::string>& env) {
    ChildSpec child;
    child.program = binary;
    child.argv = {argv0};
    child.environment = env;
    return child;
}

}  // namespace

std::string consoleBinary() {
    // The tests that run the program can run another build of it (the optimised one).
    const char* other = std::getenv("QMSY_CONSOLE_BINARY");
    // An unset or empty variable falls back to the path compiled in as QMSY_CONSOLE_BINARY.
    return other != nullptr && *other != '\0' ? other : QMSY_CONSOLE_BINARY;
}

CgiResult runCgi(const std::string& argv0, const std::map<std::string, std::string>& env,
                 const std::string& input, const std::string& binary) {
    ChildSpec child = cgiSpec(binary, argv0, env);
    child.input = input;
    return runChild(child);
}

CgiResult runCgiWithSilentInput(const std::string& argv0,
                                const std::map<std::string, std::string>& env, int seconds) {
    ChildSpec child = cgiSpec(consoleBinary(), argv0, env);
    child.silentInput = true;
    child.timeoutSeconds = seconds;
    return runChild(child);
}

std::string runTool(const std::vector<std::string>& argv) {
    const ChildResult result = runChild(argv);
    EXPECT_EQ(0, result.status) << argv[0] << ": " << result.output << result.errors;
    return result.output;
}

}  // namespace QmsyTest
