/*
 * Starts the tool under test as a child process and talks to it through pipes, or through a raw
 * pseudo-terminal for standard output. The constructor builds the command with toolCommand, forks,
 * rewires the child's standard streams, applies limits and environment changes, and then execs;
 * the parent keeps only its own ends. readSome polls the two output descriptors, appends what
 * arrives to output_ or errors_, and closes a descriptor once it gives no more data; that is how
 * waitForOutput and finish learn that the tool has gone. finish drains both streams, reaps the
 * child with wait4 and clears pid_, so the destructor kills only a child that was never reaped.
 */
#include "tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "e2e_support.h"

std::vector<std::string> toolCommand(bool audit) {
    std::vector<std::string> command;
    const char* launcher = getenv("ANSWER_CHECK_LAUNCHER");
    // An empty launcher variable counts as unset, so no empty first word is added.
    if (launcher != nullptr && *launcher != '\0') command.push_back(launcher);
    const char* tool = getenv(audit ? "ANSWER_AUDIT_TOOL" : "ANSWER_CHECK_TOOL");
    const char* built = audit ? ANSWER_AUDIT_BUILT_TOOL : ANSWER_CHECK_BUILT_TOOL;
    // An empty tool variable also falls back to the executable path built into the test.
    command.push_back(tool != nullptr && *tool != '\0' ? tool : built);
    return command;
}

namespace {

// Output through a pseudo-terminal in raw mode: the tool sees a terminal,
// the test reads exactly the bytes it wrote. out[0] is the reading end.
void openTerminal(int out[2]) {
    // out[0] is the master, which the test reads; out[1] is the slave, which becomes the child's
    // standard output.
    if (openpty(&out[0], &out[1], nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty");
    termios settings;
    tcgetattr(out[1], &settings);
    // Raw mode turns off output processing, so an LF written by the tool is not turned into CR LF
    // on the way to the test.
    cfmakeraw(&settings);
    tcsetattr(out[1], TCSANOW, &settings);
}

// In the child, before the tool starts.
void applyOptions(const ToolOptions& options) {
    // Soft and hard limits are set to the same value, so the tool cannot raise them again.
    rlimit fileSize = {options.fileSizeLimit, options.fileSizeLimit};
    rlimit addressSpace = {options.addressSpaceLimit, options.addressSpaceLimit};
    // RLIM_INFINITY means the option was left alone, and the limit inherited from the test stays
    // in force.
    if (options.fileSizeLimit != RLIM_INFINITY) setrlimit(RLIMIT_FSIZE, &fileSize);
    if (options.addressSpaceLimit != RLIM_INFINITY) setrlimit(RLIMIT_AS, &addressSpace);
    rlimit coreSize = {options.coreSizeLimit, options.coreSizeLimit};
    if (options.coreSizeLimit != RLIM_INFINITY) setrlimit(RLIMIT_CORE, &coreSize);
    for (const std::string& change : options.environment) {
        // An entry with no '=' names a variable to remove; otherwise the text after the first '='
        // becomes the value, and that value may itself contain '='.
        size_t equals = change.find('=');
        if (equals == std::string::npos)
            unsetenv(change.c_str());
        else
            setenv(change.substr(0, equals).c_str(), change.c_str() + equals + 1, 1);
    }
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& arguments,
                         const std::string& directory, const ToolOptions& options) {
    // With SIGPIPE ignored, writing to a tool that has exited returns an error, which write treats
    // as a stop, instead of killing the test process.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    if (options.outputToTerminal)
        openTerminal(out);
    else if (pipe(out) != 0)
        throw std::runtime_error("pipe");
    std::vector<std::string> command = toolCommand(options.audit);
    command.insert(command.end(), arguments.begin(), arguments.end());
    prepareToolDirectory(directory);
    // The command vector is built before the fork, so the child only rewires descriptors and
    // execs.
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // This runs after dup2, so the tool starts with descriptor 1 closed.
        if (options.outputClosed) close(1);
        if (!options.outputFile.empty()) {
            // Without O_CREAT the file must already exist; exit codes 125, 126 and 127 tell an
            // open failure, a chdir failure and an exec failure apart.
            int file = open(options.outputFile.c_str(), O_WRONLY);
            if (file < 0) _exit(125);
            dup2(file, 1);
            close(file);
        }
        // Closing the originals leaves only 0, 1 and 2 in the child; a stray copy of a write end
        // would stop the parent from ever seeing end of data.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
        applyOptions(options);
        std::vector<char*> argv;
        for (std::string& word : command) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        // execvp searches PATH when the first word has no slash, such as a launcher given by name.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes the child's ends for the same reason: a read then ends once the tool
    // closes its side. On a pseudo-terminal that end shows up as a read error, which readSome
    // handles like end of data.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    outputPipe_ = out[0];
    errorPipe_ = err[0];
}

ToolProcess::~ToolProcess() {
    // pid_ is -1 after finish, so an already reaped child is never signalled.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {input_, outputPipe_, errorPipe_})
        if (fd >= 0) close(fd);
}

// The loop covers partial writes. Input the tool never read is dropped without any error being
// reported.
void ToolProcess::write(const std::string& input) {
    size_t written = 0;
    while (written < input.size()) {
        ssize_t count = ::write(input_, input.data() + written, input.size() - written);
        if (count <= 0) return;  // the tool has stopped reading
        written += static_cast<size_t>(count);
    }
}

void ToolProcess::closeInput() {
    if (input_ >= 0) close(input_);
    // Resetting to -1 lets both this method and the destructor run without closing the descriptor
    // twice.
    input_ = -1;
}

// One slice of waiting: false only says nothing came within it, and every
// caller waits again, up to its hang guard; no verdict rests on the slice.
bool ToolProcess::readSome(int timeoutMilliseconds) {
    // poll ignores an entry whose fd is negative, so a stream already closed here stays in the
    // array harmlessly.
    pollfd fds[2] = {{outputPipe_, POLLIN, 0}, {errorPipe_, POLLIN, 0}};
    int open = (outputPipe_ >= 0) + (errorPipe_ >= 0);
    if (open == 0) return false;
    // A timeout or a poll error returns false even though pipes may still be open.
    if (poll(fds, 2, timeoutMilliseconds) <= 0) return false;
    char buffer[65536];
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        // POLLHUP is accepted as well, so a closed peer is read, returns 0 and gets its descriptor
        // closed.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
        ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
        if (count <= 0) {
            close(fds[i].fd);
            (i == 0 ? outputPipe_ : errorPipe_) = -1;
            continue;
        }
        (i == 0 ? output_ : errors_).append(buffer, static_cast<size_t>(count));
        any = true;
    }
    // After a successful poll, the result is false only when nothing was read and both descriptors
    // are now closed.
    return any || outputPipe_ >= 0 || errorPipe_ >= 0;
}

// Counts matches that do not overlap: in "aaaa", "aa" is found twice.
static size_t countOccurrences(const std::string& haystack, const std::string& needle) {
    size_t count = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + needle.size()))
        ++count;
    return count;
}

// The deadlines below only guard against a hang: no verdict depends on how
// long a tool takes, on a machine however busy (a tool under Wine, a
// sanitizer build, a shared CI runner).
bool ToolProcess::waitForOutput(const std::string& text, int count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (countOccurrences(output_, text) < static_cast<size_t>(count)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The wait gives up only when a slice brings nothing and standard output has closed;
        // errors_ may still be open then.
        if (!readSome(200) && outputPipe_ < 0) return false;
    }
    return true;
}

ToolResult ToolProcess::finish() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(20);
    // Both streams are drained until they close, so the exit is collected only after all the
    // output is in.
    while ((outputPipe_ >= 0 || errorPipe_ >= 0) && std::chrono::steady_clock::now() < deadline)
        readSome(200);
    ToolResult result{-1, output_, errors_};
    // If standard output is still open at the deadline, the child is killed so that wait4 cannot
    // block.
    if (outputPipe_ >= 0) kill(pid_, SIGKILL);
    int status = 0;
    struct rusage usage = {};
    // wait4 also returns resource usage; ru_maxrss is the peak resident size, which is in
    // kilobytes on Linux.
    if (wait4(pid_, &status, 0, &usage) == pid_) {
        // status stays -1 unless the tool exited normally.
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        result.peakKilobytes = usage.ru_maxrss;
    }
    pid_ = -1;
    return result;
}

ToolResult runTool(const std::vector<std::string>& arguments, const std::string& input,
                   const std::string& directory, const ToolOptions& options) {
    ToolProcess tool(arguments, directory, options);
    // Input is written beside the reading of output, so that neither side
    // can fill its pipe and stall the other.
    std::thread writer([&] {
        tool.write(input);
        // Closing input gives the tool end of file, which lets a tool that reads to the end go on
        // to finish.
        tool.closeInput();
    });
    ToolResult result = tool.finish();
    writer.join();
    return result;
}
