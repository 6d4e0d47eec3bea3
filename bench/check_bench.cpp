// Times the whole tool on exam-like answer files of 1, 10 and 100 MB
// (started with the two paths, the closing answer piped in) next to plain
// stream programs on the same file: `cat FILE > COPY`, the floor (GNU cat
// may hand the copy to the kernel whole, with copy_file_range, never
// reading the bytes itself), `dd bs=256K`, which reads and writes every
// byte once through its own buffer as the tool does, and
// `sed 's/[[:blank:]]*$//' FILE > COPY`, which does the trimming alone.
// The tool, cat and dd take turns, and every run starts with nothing dirty
// in the page cache. Prints medians, peak memory and the ratios; the
// figures are for reading, nothing passes or fails on them.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 5;

// GBK of "/* 题目：求两数之和 */" and of "字符".
const char kGbkComment[] = "/* \xcc\xe2\xc4\xbf\xa3\xba\xc7\xf3\xc1\xbd\xca\xfd\xd6\xae\xba\xcd */";
const char kGbkCharacters[] = "\xd7\xd6\xb7\xfb";

// One exam-like function: a GBK comment, plain lines with trailing blanks,
// a code region, a line slot and an inline slot.
std::string examFunction(std::mt19937& engine, unsigned index) {
    auto random = [&engine] { return static_cast<unsigned>(engine()); };
    char buffer[512];
    std::string text;
    text += kGbkComment;
    text += "\n";
    snprintf(buffer, sizeof buffer, "int task%u(int a, int b)   \n{\n    int x = a, y = b;\t\n", index);
    text += buffer;
    text += "/* User Code Begin(Limit: lines<=6, lineLen<=60) */\n";
    for (unsigned n = 1 + random() % 5; n > 0; --n) {
        snprintf(buffer, sizeof buffer, "        x = x * %u + y - %u;  \n", random() % 100,
                 random() % 1000);
        text += buffer;
    }
    text += "    {\n    }\n/* User Code End */\n";
    text += std::string("    /* userCode(<30") + kGbkCharacters + ") */\n";
    snprintf(buffer, sizeof buffer, "    y = x %% %u;\n", 1 + random() % 97);
    text += buffer;
    snprintf(buffer, sizeof buffer, "    x = y + %u;  /* userCode(<20%s) */\n", random() % 50,
             kGbkCharacters);
    text += buffer;
    text += "    return x + y;\n}\n\n";
    return text;
}

// An answer file of about `size` bytes; every thousandth function carries
// a slot line that is too long, so the check reports a few violations.
// Written piece by piece: a child started from this process inherits its
// peak memory, which must stay small for the tool's own peak to show.
void writeAnswer(const std::string& path, size_t size) {
    std::mt19937 random(7);
    FILE* file = fopen(path.c_str(), "wb");
    size_t written = 0;
    for (unsigned index = 0; written < size; ++index) {
        std::string function = examFunction(random, index);
        if (index % 1000 == 999)
            function.insert(function.find("    y = x"), "    y = x * x * x * x * x * x * x * x;");
        written += fwrite(function.data(), 1, function.size(), file);
    }
    fclose(file);
}

struct Measure {
    double seconds;
    long peakKilobytes;
};

// Runs argv with stdin from inputPath and stdout to outputPath; returns
// its wall time and peak resident size.
Measure runOnce(const std::vector<std::string>& arguments, const std::string& inputPath,
                const std::string& outputPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // No run pays for writing back what an earlier one left dirty.
    sync();
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        perror(argv[0]);
        exit(1);
    }
    int status;
    rusage usage;
    wait4(pid, &status, 0, &usage);
    auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

// One command of the comparison: what it runs and where its standard
// streams go.
struct Command {
    std::vector<std::string> arguments;
    std::string inputPath;
    std::string outputPath;
};

Measure medianOf(std::vector<Measure> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

// The median of kRuns runs of each command, after one run of each that
// warms the page cache. The commands take turns, so that a change in the
// machine's speed during the measurement (other work, frequency) falls on
// all of them alike and leaves their ratios alone.
std::vector<Measure> mediansTakingTurns(const std::vector<Command>& commands) {
    std::vector<std::vector<Measure>> runs(commands.size());
    for (const Command& command : commands)
        runOnce(command.arguments, command.inputPath, command.outputPath);
    for (int round = 0; round < kRuns; ++round)
        for (size_t i = 0; i < commands.size(); ++i)
            runs[i].push_back(
                runOnce(commands[i].arguments, commands[i].inputPath, commands[i].outputPath));
    std::vector<Measure> medians;
    for (const std::vector<Measure>& commandRuns : runs) medians.push_back(medianOf(commandRuns));
    return medians;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string tool = argc > 1 ? argv[1] : ANSWER_CHECK_BUILT_TOOL;
    char pattern[] = "/tmp/check-bench-XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string templatePath = directory + "/template.c";
    const std::string enterPath = directory + "/enter.txt";
    const std::string copyPath = directory + "/copy.c";
    const std::string outputPath = directory + "/output.txt";
    FILE* file = fopen(templatePath.c_str(), "wb");
    fputs("int main(void) { return 0; }\n", file);
    fclose(file);
    file = fopen(enterPath.c_str(), "wb");
    fputs("\n", file);
    fclose(file);

    printf("%-8s %9s %9s %9s %9s %9s %9s %9s %11s %9s\n", "answer", "tool", "cat", "dd", "sed",
           "tool/cat", "tool/dd", "sed/tool", "tool peak", "tool/MB");
    const bool keep = getenv("CHECK_BENCH_KEEP") != nullptr;
    for (size_t megabytes : {1, 10, 100}) {
        const std::string answerPath = directory + "/answer" + std::to_string(megabytes) + ".c";
        writeAnswer(answerPath, megabytes << 20);
        std::vector<Measure> medians = mediansTakingTurns({
            {{tool, templatePath, answerPath}, enterPath, outputPath},
            {{"cat", answerPath}, "/dev/null", copyPath},
            {{"dd", "if=" + answerPath, "of=" + copyPath, "bs=256K", "status=none"}, "/dev/null",
             outputPath},
        });
        const Measure& toolTime = medians[0];
        const Measure& catTime = medians[1];
        const Measure& ddTime = medians[2];
        // Far slower than the others: timed on its own.
        Measure sedTime =
            mediansTakingTurns({{{"sed", "s/[[:blank:]]*$//", answerPath}, "/dev/null", copyPath}})[0];
        printf("%5zu MB %8.3fs %8.3fs %8.3fs %8.3fs %9.2f %9.2f %9.1f %8ld KB %8.4fs\n", megabytes,
               toolTime.seconds, catTime.seconds, ddTime.seconds, sedTime.seconds,
               toolTime.seconds / catTime.seconds, toolTime.seconds / ddTime.seconds,
               sedTime.seconds / toolTime.seconds, toolTime.peakKilobytes,
               toolTime.seconds / static_cast<double>(megabytes));
        fflush(stdout);
        if (!keep) remove(answerPath.c_str());
    }
    if (keep) {
        printf("files kept in %s\n", directory.c_str());
        return 0;
    }
    for (const std::string& path : {templatePath, enterPath, copyPath, outputPath}) remove(path.c_str());
    rmdir(directory.c_str());
    return 0;
}
