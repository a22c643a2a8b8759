// Starting a program as a child process joined to the test by pipes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace QmsyTest {

struct PipedChild {
    pid_t pid = -1;
    int input = -1;   // the child's standard input; the caller closes it
    int output = -1;  // the child's standard output; the caller closes it
};

// Runs `argv` (the program looked up on PATH unless it holds a slash) with its standard input
// and output on pipes; its standard error goes to the file `errorLog` when one is named, else
// stays the test's. Throws std::runtime_error when the pipes or the process cannot be made.
PipedChild startPipedChild(const std::vector<std::string>& argv,
                           const std::string& errorLog = std::string());

// A finished child's exit status (-1 when it did not exit) and standard output.
struct ChildResult {
    int status;
    std::string output;
};

// Runs `argv` as startPipedChild does, with `input` on its standard input (written whole
// before the output is read, so at most a pipe's buffer: 64 KiB), and waits for it.
ChildResult runChild(const std::vector<std::string>& argv,
                     const std::string& input = std::string());

// One line read from `fd` up to its line break (left out) or the end of the input.
std::string readLine(int fd);

}  // namespace QmsyTest
