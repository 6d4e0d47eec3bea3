// Runs the built tool as a user would: arguments, standard input through a
// pipe, standard output and standard error read back.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

// The command that starts the tool: ANSWER_CHECK_LAUNCHER (an emulator such
// as wine, optional) and ANSWER_CHECK_TOOL from the environment, else the
// executable this test was built with. For the staff's tool,
// ANSWER_AUDIT_TOOL in place of ANSWER_CHECK_TOOL.
std::vector<std::string> toolCommand(bool audit = false);

// How the tool's process is started beyond its arguments.
struct ToolOptions {
    rlim_t fileSizeLimit = RLIM_INFINITY;     ///< ulimit -f, in bytes
    rlim_t addressSpaceLimit = RLIM_INFINITY; ///< ulimit -v, in bytes
    rlim_t coreSizeLimit = RLIM_INFINITY;     ///< ulimit -c, in bytes (0: no core file)
    /// Changes to the environment: "NAME=value" sets, "NAME" removes.
    std::vector<std::string> environment;
    /// Standard output is a pseudo-terminal (raw: no line end translation).
    bool outputToTerminal = false;
    /// The staff's tool, answer-audit, rather than answer-check.
    bool audit = false;
    /// Standard output is closed (-1) or this file (opened for writing).
    std::string outputFile;
    bool outputClosed = false;
};

struct ToolResult {
    int status;  // exit status, or -1 when the tool did not exit normally
    std::string output;
    std::string errors;
    int signal = 0;            // the signal that ended it, if one did
    long peakKilobytes = 0;    // its largest resident memory
};

class ToolProcess {
public:
    ToolProcess(const std::vector<std::string>& arguments, const std::string& directory,
                const ToolOptions& options = ToolOptions());
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    void write(const std::string& input);
    void closeInput();
    // Reads output until it holds `count` occurrences of text; returns
    // false if the tool ended or 60 seconds passed first.
    bool waitForOutput(const std::string& text, int count = 1);
    // Reads everything and waits for the exit; call closeInput first.
    ToolResult finish();

    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }

private:
    bool readSome(int timeoutMilliseconds);

    pid_t pid_ = -1;
    int input_ = -1;
    int outputPipe_ = -1;
    int errorPipe_ = -1;
    std::string output_;
    std::string errors_;
};

// Starts the tool in directory, writes input, closes it and waits.
ToolResult runTool(const std::vector<std::string>& arguments, const std::string& input,
                   const std::string& directory, const ToolOptions& options = ToolOptions());
