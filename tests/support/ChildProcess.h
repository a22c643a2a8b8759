// The one way the tests start other programs: run to their end with their output kept, or
// kept running beside the test, joined to it by pipes.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace QmsyTest {

// How to run a program to its end.
struct ChildSpec {
    // argv[0] names the program, looked up on PATH unless it holds a slash.
    std::vector<std::string> argv;
    // The file run in place of argv[0], which is passed as given (a CGI program takes its
    // install root from it); empty: argv[0] itself.
    std::string program;
    // When set, the whole environment of the program: these variables plus PATH and the
    // sanitizers' settings of the test's own. Otherwise the test's environment.
    std::optional<std::map<std::string, std::string>> environment;
    // Standard input: these bytes, or with `silentInput` a pipe that stays open and never
    // delivers a byte.
    std::string input;
    bool silentInput = false;
    // The program's working directory; the test's own when empty.
    std::string workingDirectory;
    // A program still running after this many seconds is killed.
    int timeoutSeconds = 120;
};

// What a run gave.
struct ChildResult {
    // The exit status; -1 when the program was ended by a signal or the time-out.
    int status = -1;
    bool timedOut = false;
    std::string output;
    std::string errors;
};

// Runs the program to its end. Throws std::runtime_error when it cannot be started; a
// program that cannot be executed exits with status 127.
ChildResult runChild(const ChildSpec& child);
// runChild of `argv` with `input` on its standard input, everything else as it comes.
ChildResult runChild(const std::vector<std::string>& argv,
                     const std::string& input = std::string());

// A program kept running beside the test (a server, a shell the test feeds), its standard
// input and output on pipes, its standard error in the file `errorLog` when one is named
// (else the test's). Ended at destruction: its input is closed (with `terminate`, SIGTERM is
// sent first), it is given two seconds to end, then killed and waited for.
class PipedChild {
  public:
    // Throws std::runtime_error when the pipes or the process cannot be made.
    explicit PipedChild(const std::vector<std::string>& argv,
                        const std::string& errorLog = std::string(), bool terminate = false);
    ~PipedChild();
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    pid_t pid() const { return pid_; }
    // Writes all of `text` to the program's standard input; false when it could not.
    bool write(const std::string& text);
    // One line of the program's output up to its line break (left out) or the end.
    std::string readLine();
    // Reads the program's output into `received` until that holds `marker`; false when the
    // output ended first.
    bool readUntil(const std::string& marker, std::string& received);
    // Ends the program as the destructor does; its exit status (-1 without an exit).
    int finish();

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool terminate_ = false;
};

}  // namespace QmsyTest
