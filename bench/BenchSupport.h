// Helpers of the benchmarks: commands, timing, and the groupware stand-in served by lighttpd.
#pragma once

#include <string>
#include <vector>

namespace QmsyBench {

// Prints "<program>: <what>" on standard error and exits with 1.
[[noreturn]] void fail(const std::string& program, const std::string& what);

// Runs a shell command and returns its standard output; fails on a non-zero exit.
std::string run(const std::string& program, const std::string& command);

// This process's CPU time so far (user and system), in milliseconds.
double cpuMillis();

// The middle value (the upper one of an even count). REQUIRES: `values` not empty.
double median(std::vector<double> values);

// A temporary install root with the groupware stand-in seeded from a seed text and served by
// lighttpd over HTTP on 127.0.0.1; the INI file points the client at it. Stopped and removed
// by the destructor.
class ServedStandin {
  public:
    ServedStandin(const std::string& program, const std::string& seed);
    ~ServedStandin();
    ServedStandin(const ServedStandin&) = delete;
    ServedStandin& operator=(const ServedStandin&) = delete;

    const std::string& stateDir() const { return state_; }

  private:
    std::string program_;
    std::string root_;
    std::string state_;
};

}  // namespace QmsyBench
