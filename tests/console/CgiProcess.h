// The console program run as a child process, the way a web server starts it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace QmsyTest {

// What one run of the program gave.
using CgiResult = ChildResult;

// The path of the built console program, or the one environment variable QMSY_CONSOLE_BINARY
// names.
std::string consoleBinary();

// Runs `binary` (the console's) with `argv0` as its argv[0] (which decides its install
// root), exactly the given environment (plus PATH and the sanitizers' settings of the
// test's own), and `input` on standard input.
CgiResult runCgi(const std::string& argv0, const std::map<std::string, std::string>& env,
                 const std::string& input = "", const std::string& binary = consoleBinary());

// As runCgi, with a standard input that stays open and never delivers a byte: a program
// that reads it would wait until `seconds` pass and then be ended.
CgiResult runCgiWithSilentInput(const std::string& argv0,
                                const std::map<std::string, std::string>& env, int seconds);

// Runs a tool (`argv`, looked up on PATH unless it holds a slash) to its end with nothing on
// its standard input; returns its standard output and fails the test unless it exits 0.
std::string runTool(const std::vector<std::string>& argv);

}  // namespace QmsyTest
