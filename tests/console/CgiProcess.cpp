#include "tests/console/CgiProcess.h"

#include <gtest/gtest.h>

namespace QmsyTest {

namespace {

ChildSpec cgiSpec(const std::string& binary, const std::string& argv0,
                  const std::map<std::string, std::string>& env) {
    ChildSpec spec;
    spec.program = binary;
    spec.argv = {argv0};
    spec.environment = env;
    return spec;
}

}  // namespace

std::string consoleBinary() {
    return QMSY_CONSOLE_BINARY;
}

CgiResult runCgi(const std::string& argv0, const std::map<std::string, std::string>& env,
                 const std::string& input, const std::string& binary) {
    ChildSpec spec = cgiSpec(binary, argv0, env);
    spec.input = input;
    return runChild(spec);
}

CgiResult runCgiWithSilentInput(const std::string& argv0,
                                const std::map<std::string, std::string>& env, int seconds) {
    ChildSpec spec = cgiSpec(consoleBinary(), argv0, env);
    spec.silentInput = true;
    spec.timeoutSeconds = seconds;
    return runChild(spec);
}

std::string runTool(const std::vector<std::string>& argv) {
    const ChildResult result = runChild(argv);
    EXPECT_EQ(0, result.status) << argv[0] << ": " << result.output << result.errors;
    return result.output;
}

}  // namespace QmsyTest
