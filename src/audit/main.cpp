// answer-audit: the exam staff's tool. Its command line, read by CLI11.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <new>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include "audit/analysis/readable_text.h"
#include "audit/analysis/text_encoding.h"
#include "audit/option_names.h"
#include "audit/run/batch_options.h"
#include "audit/run/complain.h"
#include "audit/run/exit_status.h"
#include "audit/run/standard_output.h"
#include "audit/similar/similar_command.h"
#include "audit/submissions/submissions_command.h"
#include "audit/template/template_command.h"
#include "platform/path_text.h"
#include "platform/process.h"

namespace {

const char kVersion[] = "answer-audit " ANSWER_CHECK_VERSION;

// The template command and its options, read into *options.
CLI::App* addTemplateCommand(CLI::App* app, TemplateOptions* options) {
    CLI::App* templateCommand = app->add_subcommand(
        "template", "List and check the marked places of a template or of the teacher's source, "
                    "and write its distributable form.");
    templateCommand->set_version_flag("--version", kVersion);
    templateCommand->add_option("SOURCE", options->source, "the template or its source")
        ->required();
    CLI::Option* output = templateCommand->add_option(
        "-o,--output", options->output,
        "write the distributable template here, in GBK; nothing is written while problems "
        "remain in it");
    templateCommand
        ->add_flag("--force", options->force,
                   "with -o, write the template even though problems remain in it")
        ->needs(output);
    templateCommand
        ->add_option("--line-ends", options->lineEnds,
                     "with -o, the template's line ends: crlf or lf (default: the source's)")
        ->check(CLI::IsMember({"crlf", "lf"}))
        ->needs(output);
    return templateCommand;
}

// What the options every batch command has say for one command.
struct BatchOptionWords {
    const char* json;  ///< what a line of the JSON report is
    const char* glob;  ///< which files --glob picks, and its default
    const char* memory;
    const char* jobs;
};

// Adds to command the operands and options every batch command has, read
// into *options: the template, the paths, the reports, --glob, --memory
// (in MiB, kept in bytes) and -j (by default the number of cores).
void addBatchOptions(CLI::App* command, const BatchOptionWords& words, BatchOptions* options) {
    unsigned cores = std::thread::hardware_concurrency();
    options->jobs = cores > 0 ? static_cast<int>(cores) : 1;
    options->version = ANSWER_CHECK_VERSION;
    command->set_version_flag("--version", kVersion);
    command
        ->add_option("TEMPLATE", options->templatePath,
                     "the distributable template, or the teacher's source")
        ->required();
    command->add_option("PATH", options->paths, "submission files, or folders searched for them")
        ->required();
    command->add_option("--csv", options->csv, "write a CSV report here (- for standard output)");
    command->add_option("--json", options->json,
                        std::string("write a JSON Lines report here") + words.json + " (- for standard output)");
    command->add_option(
        "--html", options->html,
        "write a report to open in a browser into this folder (created if missing; an existing "
        "one must be empty or hold an earlier report)");
    command->add_option("--glob", options->globs, words.glob)->allow_extra_args(false);
    command
        ->add_option_function<unsigned>(
            "--memory",
            [options](const unsigned& mebibytes) { options->memoryLimit = static_cast<uint64_t>(mebibytes) << 20; },
            words.memory)
        ->check(CLI::Range(1u, 1u << 30));
    command->add_option("-j,--jobs", options->jobs, words.jobs)->check(CLI::Range(1, 256));
}

// The submissions command and its options, read into *options.
CLI::App* addSubmissionsCommand(CLI::App* app, BatchOptions* options) {
    CLI::App* submissionsCommand = app->add_subcommand(
        "submissions", "Audit every submission against the template.");
    addBatchOptions(submissionsCommand,
                    {"",
                     "in folders, audit the files whose name matches this pattern; may be given "
                     "more than once (default: the C and C++ source extensions for a C or C++ "
                     "template, else the template's extension)",
                     "hold at most this many MiB for all jobs together (default: a quarter of "
                     "the machine's memory)",
                     "audit this many submissions at once (default: the number of cores)"},
                    options);
    return submissionsCommand;
}

// The similar command and its options, read into *options.
CLI::App* addSimilarCommand(CLI::App* app, SimilarCommandOptions* options) {
    CLI::App* similarCommand = app->add_subcommand(
        "similar", "Find examinees who share rare code in the places they wrote, or the same "
                   "changes to the fixed text: pairs and groups to look at.");
    addBatchOptions(similarCommand,
                    {", a line per pair",
                     "in folders, compare the files whose name matches this pattern; may be given "
                     "more than once",
                     "hold at most this many MiB (default: a quarter of the machine's memory)",
                     "read this many submissions at once (default: the number of cores)"},
                    &options->batch);
    similarCommand
        ->add_option("--min-score", options->minScore,
                     "report the pairs scoring at least this, from 0 to 1 (default 0.5)")
        ->check(CLI::Range(0.0, 1.0));
    similarCommand
        ->add_option("--top", options->top,
                     "show at most this many pairs, the highest (default 1000)")
        ->check(CLI::Range(static_cast<size_t>(0), static_cast<size_t>(1000000)));
    similarCommand->add_option(
        "--decisions", options->decisions,
        "the staff's decisions: an earlier run's CSV report with its decision (copied, not copied "
        "or undecided) and note columns filled in, saved as CSV in UTF-8 or GBK; every report shows "
        "them");
    similarCommand
        ->add_option("--past", options->past,
                     "a folder of an earlier year's submissions to the same template: compared with the "
                     "current ones only, and counted for rarity; never written into; may be given more "
                     "than once")
        ->allow_extra_args(false);
    return similarCommand;
}

// Reads the command line and runs the command it names; returns the exit
// status (2 for a usage error, 0 for help and the version).
int parseAndRun(int argc, char** argv) {
    CLI::App app{"Checks exam templates and audits examinees' submissions against them."};
    app.set_version_flag("--version", kVersion);
    app.require_subcommand(1);
    // A path such as /exams/t.c is a path on every system, never the
    // Windows spelling of an option; subcommands inherit this.
    app.allow_windows_style_options(false);

    TemplateOptions templateOptions;
    CLI::App* templateCommand = addTemplateCommand(&app, &templateOptions);
    BatchOptions submissionsOptions;
    addSubmissionsCommand(&app, &submissionsOptions);
    SimilarCommandOptions similarOptions;
    CLI::App* similarCommand = addSimilarCommand(&app, &similarOptions);

    // Before CLI11 reads anything: an examinee's file named --help or
    // --csv=x.c, met by the shell's *, would otherwise act as the option.
    if (const char* name = optionNamingAnEntry(argc, argv)) {
        complain(std::string(name) +
                 " is an option and also the name of a file, so nothing was done: end the "
                 "options with -- before file names (-- *), or give a folder's files as ./*");
        return kRunFailed;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and version are no errors; every other mistake is a usage
        // error. A message may quote an argument, which may be a file's
        // name: it is made safe for a terminal, line by line.
        std::ostringstream output, errors;
        int status = app.exit(error, output, errors);
        const std::string help = output.str();
        fwrite(help.data(), 1, help.size(), stdout);
        std::istringstream lines(errors.str());
        for (std::string line; std::getline(lines, line);) {
            if (!isValidUtf8(line)) line = nativePathToUtf8(line);
            line = terminalSafe(line) + "\n";
            fwrite(line.data(), 1, line.size(), stderr);
        }
        return status == 0 ? kAllWell : kRunFailed;
    }
    if (templateCommand->parsed()) return runTemplateCommand(templateOptions);
    if (similarCommand->parsed()) {
        similarOptions.arguments.assign(argv, argv + argc);
        return runSimilarCommand(similarOptions);
    }
    return runSubmissionsCommand(submissionsOptions);
}

}  // namespace

int main(int argc, char** argv) {
    if (guardStandardStreams()) markStandardOutputLost();
    keepRunningWhenWritesFail();
    showUtf8AtConsole();
    // Memory or a thread that cannot be had ends the run: its reports are
    // removed as the stack unwinds, and the status says it failed.
    try {
        return parseAndRun(argc, argv);
    } catch (const std::bad_alloc&) {
        complain("out of memory: give the run more memory, or fewer jobs (-j)");
    } catch (const std::system_error& error) {
        complain(std::string("cannot start a thread: ") + error.what() + ": give it more memory or fewer jobs (-j)");
    }
    return kRunFailed;
}
