// Times the built-in comparer, and the whole examinee's tool (check, masked
// copy, comparison), against GNU diff -b on the same files: two large
// files with scattered changes, two files with nothing in common but their
// punctuation, and two files of a few kinds of line in random order.
// Prints a table; the figures are for reading, not for passing or failing.
// Usage: compare_bench [TOOL]
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "compare/file_compare.h"
#include "platform/console.h"

extern char** environ;

namespace {

constexpr int kRuns = 5;

// Lines of plausible C: mostly distinct statements, with the braces,
// blank lines and returns that every function repeats.
class CodeGenerator {
public:
    explicit CodeGenerator(unsigned seed) : random_(seed) {}

    std::string statement() {
        static const char* const kForms[] = {
            "    int v%u = compute(%u, %u);",
            "    if (v%u > %u) total += %u;",
            "    buffer[%u] = table[%u] ^ %u;",
            "    printf(\"%%d\\n\", v%u + %u * %u);",
            "\tfor (i = 0; i < %u; i++) sum += data[i] * %u - %u;",
        };
        char line[160];
        snprintf(line, sizeof line, kForms[random_() % 5], number(), number(), number());
        return line;
    }

    std::vector<std::string> file(int lineCount) {
        std::vector<std::string> lines;
        while (static_cast<int>(lines.size()) < lineCount) {
            char heading[64];
            snprintf(heading, sizeof heading, "int function%u(int x)", number());
            lines.push_back(heading);
            lines.push_back("{");
            for (unsigned n = 3 + static_cast<unsigned>(random_() % 12); n > 0; --n) lines.push_back(statement());
            lines.push_back("    return 0;");
            lines.push_back("}");
            lines.push_back("");
        }
        lines.resize(lineCount);
        return lines;
    }

    // Lines drawn at random from a few kinds: each line has many equals in
    // the other file, the hardest case for a shortest edit script.
    std::vector<std::string> fewKinds(int lineCount, int kinds) {
        std::vector<std::string> lines;
        for (int i = 0; i < lineCount; ++i)
            lines.push_back("    step(" + std::to_string(below(kinds)) + ");");
        return lines;
    }

    unsigned below(unsigned limit) { return static_cast<unsigned>(random_() % limit); }

private:
    unsigned number() { return static_cast<unsigned>(random_() % 100000); }

    std::mt19937 random_;
};

// A copy with changes spread over it: a third of them new statements in
// place of old ones, a third deleted lines, a third inserted lines, some
// of which repeat lines found elsewhere.
std::vector<std::string> withScatteredChanges(std::vector<std::string> lines, int changes,
                                              CodeGenerator* generator) {
    for (int n = 0; n < changes; ++n) {
        size_t at = generator->below(static_cast<unsigned>(lines.size()));
        switch (n % 3) {
        case 0:
            lines[at] = generator->statement();
            break;
        case 1:
            lines.erase(lines.begin() + static_cast<long>(at));
            break;
        default:
            lines.insert(lines.begin() + static_cast<long>(at),
                         n % 2 == 0 ? generator->statement() : "}");
            break;
        }
    }
    return lines;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << '\n';
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The comparer's whole work, reading to report; standard output is
// /dev/null by then.
double timeComparer(const std::string& first, const std::string& second) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        printFileComparison(first.c_str(), second.c_str());
        consoleFlush();
        times.push_back(millisecondsSince(start));
    }
    return median(times);
}

// A command as its own process, standard input from inputPath, its output
// thrown away; -1 where it cannot be started.
double timeCommand(const std::vector<std::string>& command, const std::string& inputPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t child;
    double elapsed = -1;
    if (posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ) == 0) {
        int status;
        waitpid(child, &status, 0);
        elapsed = millisecondsSince(start);
    }
    posix_spawn_file_actions_destroy(&actions);
    return elapsed;
}

// diff -b, the examinee's tool (check, masked copy and comparison, Enter
// piped in) on the same two files, taking turns; medians in ms.
struct ToolAndDiff {
    double tool;
    double diff;
};

ToolAndDiff timeToolAndDiff(const std::string& tool, const std::string& first,
                            const std::string& second, const std::string& enterPath) {
    std::vector<double> tools, diffs;
    for (int run = 0; run < kRuns; ++run) {
        diffs.push_back(timeCommand({"diff", "-b", first, second}, "/dev/null"));
        tools.push_back(timeCommand({tool, first, second}, enterPath));
    }
    return {median(tools), median(diffs)};
}

struct Case {
    const char* name;
    std::vector<std::string> first;
    std::vector<std::string> second;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string tool = argc > 1 ? argv[1] : ANSWER_CHECK_BUILT_TOOL;
    char directoryPattern[] = "/tmp/compare-bench-XXXXXX";
    if (mkdtemp(directoryPattern) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    const std::string directory = directoryPattern;
    const std::string enterPath = directory + "/enter";
    std::ofstream(enterPath) << "\n";

    CodeGenerator generator(2024);
    std::vector<std::string> large = generator.file(200000);
    CodeGenerator otherGenerator(99);
    Case cases[] = {
        {"200,000 lines, 1,000 scattered changes", large,
         withScatteredChanges(large, 1000, &generator)},
        {"50,000 lines, completely different", generator.file(50000),
         otherGenerator.file(50000)},
        {"50,000 lines of 10 kinds, random order", generator.fewKinds(50000, 10),
         otherGenerator.fewKinds(50000, 10)},
    };

    // The table goes to the real standard output; the comparer's reports
    // go to /dev/null.
    FILE* table = fdopen(dup(STDOUT_FILENO), "w");
    if (table == nullptr || freopen("/dev/null", "w", stdout) == nullptr) {
        perror("stdout");
        return 1;
    }
    fprintf(table, "%-40s %11s %11s %11s %9s\n", "case (median of 5 runs)", "comparer ms",
            "tool ms", "diff -b ms", "tool/diff");
    for (const Case& c : cases) {
        std::string first = directory + "/first.c";
        std::string second = directory + "/second.c";
        writeLines(first, c.first);
        writeLines(second, c.second);
        double comparer = timeComparer(first, second);
        ToolAndDiff whole = timeToolAndDiff(tool, first, second, enterPath);
        fprintf(table, "%-40s %11.1f %11.1f %11.1f %9.2f\n", c.name, comparer, whole.tool,
                whole.diff, whole.tool / whole.diff);
        fflush(table);
        remove(first.c_str());
        remove(second.c_str());
    }
    remove(enterPath.c_str());
    rmdir(directory.c_str());
    fclose(table);
    return 0;
}
