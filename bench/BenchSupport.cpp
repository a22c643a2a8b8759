/*
 * Shared helpers for the benchmark programs. `fail` ends the process with status 1 after printing
 * one line on standard error. `run` collects a shell command's whole standard output through
 * `popen`. `cpuMillis` and `median` give the figures the benchmarks report. `ServedStandin` must
 * finish its whole constructor before a client is made: it creates a temporary root, seeds it,
 * starts the server as a daemon, and writes an INI file with the port the server reports. Its
 * destructor stops the server and deletes the root.
 */
#include "bench/BenchSupport.h"

#include <sys/resource.h>
#include <unistd.h>

#include <picojson.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "store/ServiceManager.h"

namespace QmsyBench {

void fail(const std::string& program, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), what.c_str());
    std::exit(1);
}

std::string run(const std::string& program, const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        fail(program, "cannot run " + command);
    }
    std::string output;
    char buffer[4096];
    // Reads until `fread` returns 0, at end of output or on a read error; each chunk is appended
    // with its true length, so zero bytes in the output are kept.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    // `pclose` gives a non-zero status for a non-zero exit or a death by signal, so every failing
    // command ends the program.
    if (pclose(pipe) != 0) {
        fail(program, "failed: " + command);
    }
    return output;
}

double cpuMillis() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto millis = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return millis(usage.ru_utime) + millis(usage.ru_stime);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Picks the upper middle: for [1, 2, 3, 4], index 4 / 2 = 2 gives 3; an empty vector is out of
    // bounds.
    return values[values.size() / 2];
}

ServedStandin::ServedStandin(const std::string& program, const std::string& seed)
    : program_(program) {
    // `mkdtemp` rewrites the trailing Xs in place, so the pattern must be a writable array, and it
    // is copied into `root_` only after it succeeds.
    char pattern[] = "/tmp/qmsy-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        fail(program_, "no temporary directory");
    }
    root_ = pattern;
    state_ = root_ + "/data/standin";
    const std::string python = QMSY_PYTHON;
    const std::string standin = QMSY_STANDIN_DIR;
    Qmsy::Service::ServiceManager::setBase(root_, "bench");
    // The temporary stream is flushed and closed at the end of this statement, so seed.json is
    // complete before seed.py reads it on the next line.
    std::ofstream(root_ + "/seed.json") << seed;
    run(program_, python + " " + standin + "/seed.py init --root " + root_ + " --seed " + root_ +
                      "/seed.json > /dev/null");
    picojson::value server;
    const std::string started = run(program_, python + " " + standin + "/serve.py start --dir " +
                                                  state_ + " --work " + root_ + "/srv --daemon");
    // `picojson::parse` returns an empty string only on success; a parse error or a reply that is
    // not an object ends the program.
    if (!picojson::parse(server, started).empty() || !server.is<picojson::object>()) {
        fail(program_, "serve.py printed " + started);
    }
    // picojson keeps every number as a double, and `at` throws if the reply has no "port".
    const int port = static_cast<int>(server.get<picojson::object>().at("port").get<double>());
    std::filesystem::create_directories(root_ + "/qmsy/bin");
    std::ofstream(root_ + "/qmsy/bin/qmsy.ini")
        << "[SETTINGS]\nHOST_URI=http://127.0.0.1:" << port << "\n";
}

ServedStandin::~ServedStandin() {
    const std::string command = std::string(QMSY_PYTHON) + " " + QMSY_STANDIN_DIR +
                                "/serve.py stop --work " + root_ + "/srv > /dev/null";
    // A destructor cannot fail the program, so a failed stop is only reported, and `remove_all`
    // takes an error code so that it does not throw.
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "%s: could not stop lighttpd\n", program_.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

}  // namespace QmsyBench
