#include "tests/support/TestCertificates.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace QmsyTest {

TestCertificates makeTestCertificates(const std::string& workDir) {
    return makeTestCertificates(workDir, std::string());
}

TestCertificates makeTestCertificates(const std::string& workDir, const std::string& certName) {
    std::filesystem::create_directories(workDir);
    std::vector<std::string> command = {
        QMSY_TEST_PYTHON3, "-c",
        "import sys; sys.path.insert(0, sys.argv[1]); from tamber_standin import server; "
        "server.make_certificates(*sys.argv[2:])",
        QMSY_TEST_STANDIN_DIR, workDir};
    if (!certName.empty()) {
        command.push_back(certName);
    }
    const ChildResult made = runChild(command);
    // Any nonzero exit status throws, with the child's standard output and standard error in the
    // message.
    if (made.status != 0) {
        throw std::runtime_error("no test certificates: " + made.output + made.errors);
    }
    return {workDir + "/ca.pem", workDir + "/server.pem", workDir + "/server.key"};
}

}  // namespace QmsyTest
