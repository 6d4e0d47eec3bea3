// Times the staff's batch audit on an exam's worth of submissions next to
// the two things staff could do without it: read every file once (the
// floor: `find DIR -type f -exec cat {} +`) and run the examinee's tool on
// each file in a shell loop. Then takes the audit's peak memory at 10,000
// and at 100,000 submissions, which should be the same: the audit keeps
// nothing per submission but a line of its tally.
//
// The data is generated with a fixed seed: a GBK exam template with CR LF
// line ends, and 10,000 submissions filled in as examinees would, in
// room-NNN/seat-NN/answer.c. The commands take turns and every run starts
// after a sync. The figures are for reading, nothing passes or fails on
// them.
//
// Usage: audit_bench [--quick] [--keep] [--dir PARENT] [--check TOOL] [--audit TOOL]
#include <fcntl.h>
#include <ftw.h>
#include <iconv.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 5;
constexpr unsigned kSubmissions = 10000;
constexpr unsigned kSeatsPerRoom = 40;
constexpr unsigned kLoopSample = 500;
constexpr unsigned kLargeCopies = 10;
constexpr unsigned kSeed = 20240611;

const char kPlaceholder[] = "______________________________";

// The exam, in UTF-8 for reading here; written out in GBK with CR LF line
// ends. Lines starting with @ stand for the places examinees fill:
//   @region LINES LENGTH   a region, in its distributable form
//   @slot LENGTH INDENT    a slot marker line and its slot line
//   @inline LENGTH INDENT  a line whose code stands before an inline marker
const char kExamSource[] = R"(/* 考试题目：学生成绩统计（程序填空） */
/* 考生须知：只能在 User Code Begin 与 User Code End 之间、 */
/*           以及 userCode 标记所在的位置填写代码；       */
/*           其余内容一律不得修改，否则该题按零分处理。   */
/* 功能说明：读入若干名学生的学号、姓名和三门课程的成绩， */
/*           计算每人的总分与平均分，按总分从高到低排序， */
/*           输出成绩单，并统计各分数段的人数。           */
/* 输入格式：每行一名学生：学号、姓名和三门课程的成绩，   */
/*           各项之间以空格分隔，读到文件结束为止。       */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define N 40          /* 学生人数上限 */
#define COURSES 3     /* 课程门数 */

typedef struct
{
    char id[12];              /* 学号 */
    char name[20];            /* 姓名 */
    int score[COURSES];       /* 各科成绩 */
    int total;                /* 总分 */
    double average;           /* 平均分 */
} Student;

/* 函数功能：从标准输入读入至多 n 名学生的信息 */
/* 返回值：实际读入的学生人数 */
int readStudents(Student s[], int n)
{
    int i, j, count = 0;
    for (i = 0; i < n; i++)
    {
        /* 读入学号和姓名，读不到时结束 */
@slot 30 8
        {
            break;
        }
        for (j = 0; j < COURSES; j++)
        {
@region 2 40
        }
        count++;
    }
    return count;
}

/* 函数功能：计算每名学生的总分和平均分 */
void computeTotals(Student s[], int n)
{
    int i, j;
    for (i = 0; i < n; i++)
    {
        s[i].total = 0;
@region 3 40
@inline 35 8
    }
}

/* 函数功能：按总分从高到低排序（冒泡排序） */
void sortByTotal(Student s[], int n)
{
    int i, j;
    Student t;
    for (i = 0; i < n - 1; i++)
    {
        for (j = 0; j < n - 1 - i; j++)
        {
@region 5 50
        }
    }
}

/* 函数功能：按学号查找学生，找到时返回其下标，否则返回 -1 */
int findById(const Student s[], int n, const char *id)
{
    int i;
    for (i = 0; i < n; i++)
    {
@region 2 45
    }
    return -1;
}

/* 函数功能：统计各分数段人数 */
/* 分数段：90 分以上、80～89、70～79、60～69、60 分以下 */
void countRanges(const Student s[], int n, int range[5])
{
    int i;
    memset(range, 0, 5 * sizeof(int));
    for (i = 0; i < n; i++)
    {
@region 6 60
    }
}

/* 函数功能：输出成绩单，每行一名学生 */
void printReport(const Student s[], int n)
{
    int i, j;
    printf("名次  学号        姓名      语文 数学 英语 总分 平均分\n");
    for (i = 0; i < n; i++)
    {
@inline 30 8
        for (j = 0; j < COURSES; j++)
        {
            printf("%5d", s[i].score[j]);
        }
        /* 输出总分和平均分 */
@slot 40 8
    }
}

int main(void)
{
    Student s[N];
    int range[5];
    int n, k;
    const char *names[5] = {"优秀", "良好", "中等", "及格", "不及格"};

    n = readStudents(s, N);
    if (n == 0)
    {
        printf("没有读入任何学生的信息。\n");
        return 1;
    }
    computeTotals(s, n);
    sortByTotal(s, n);
    printReport(s, n);
    countRanges(s, n, range);
    /* 输出各分数段人数 */
@region 3 50
@inline 20 4
    return 0;
}
/* Program End */
)";

// Statements an examinee might write, %u for numbers; some carry a
// Chinese comment, as examinees' code often does.
const char* const kStatementForms[] = {
    "i++;",
    "k = %u;",
    "sum += a[%u];",
    "range[%u]++;",
    "t = s[j];",
    "s[j + 1] = t;",
    "s[j] = s[j + 1];",
    "total += s[i].score[j];",
    "if (s[i].total < %u) continue;",
    "s[i].average = s[i].total / 3.0;",
    "if (scanf(\"%%d\", &x) != 1) break;",
    "for (k = 0; k < %u; k++)",
    "printf(\"%%-10s\", s[i].name);",
    "avg = (double)sum / %u;",
    "x%u = x%u * %u + %u;",
    "else if (score >= %u) range[%u]++;",
    "/* 累加各科成绩 */",
    "sum += s[i].score[j]; /* 总分 */",
    "printf(\"%%s：%%d人\\n\", names[k], range[k]);",
    "if (s[j].total < s[j + 1].total) /* 交换 */",
};

// A fixed line an examinee adds to when they change fixed text.
const char kAddedRemark[] = "  /* 已检查 */";

volatile sig_atomic_t stopRequested = 0;
std::string workDirectory;
std::string largeTree;  ///< the 100,000 tree while it exists: never kept
bool keepWorkDirectory = false;

void requestStop(int) {
    stopRequested = 1;
}

// Removes one entry of a tree; a failure is told and the walk goes on.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    if (remove(path) != 0) perror(path);
    return 0;
}

// Removes path and everything under it, without following links.
void removeTree(const std::string& path) {
    nftw(path.c_str(), removeEntry, 32, FTW_DEPTH | FTW_PHYS);
}

// Ends the benchmark with status, removing what it created unless --keep.
[[noreturn]] void finish(int status) {
    if (!largeTree.empty()) removeTree(largeTree);
    if (!workDirectory.empty()) {
        if (keepWorkDirectory)
            printf("files kept in %s\n", workDirectory.c_str());
        else
            removeTree(workDirectory);
    }
    exit(status);
}

[[noreturn]] void fail(const std::string& message) {
    fflush(stdout);
    fprintf(stderr, "audit_bench: %s\n", message.c_str());
    finish(1);
}

// Stops between two steps when an interrupt came: the child that was
// running got it too.
void stopIfAsked() {
    if (stopRequested) fail("interrupted");
}

// text converted between two character sets by iconv; fails on any byte
// that does not convert, which for our own texts is a mistake here.
std::string converted(const std::string& text, const char* to, const char* from) {
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) fail(std::string("no iconv from ") + from + " to " + to);
    std::string out(text.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPosition = &out[0];
    size_t outLeft = out.size();
    if (iconv(converter, &in, &inLeft, &outPosition, &outLeft) == static_cast<size_t>(-1))
        fail(std::string("cannot convert a text to ") + to);
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

std::string gbk(const std::string& utf8) {
    return converted(utf8, "GBK", "UTF-8");
}

// ---------------------------------------------------------------- the exam

// A line of the template, or a place examinees fill.
struct Piece {
    enum Kind { kFixed, kRegion, kLineSlot, kInlineSlot } kind;
    std::string text;    ///< kFixed: the line, GBK, without its line end
    int lineLimit = 0;   ///< kRegion: lines<=
    int lengthLimit = 0; ///< every place: its length limit
    std::string indent;  ///< slots: the blanks before the slot's code
    std::string marker;  ///< slots: the marker with its limit, GBK
};

// The GBK of a slot marker with its limit: "/* userCode(<30字符) */".
std::string slotMarker(int limit) {
    return gbk("/* userCode(<" + std::to_string(limit) + "字符) */");
}

std::string regionBegin(const Piece& region) {
    return "/* User Code Begin(Limit: lines<=" + std::to_string(region.lineLimit) +
           ", lineLen<=" + std::to_string(region.lengthLimit) + ") */";
}

const char kRegionEnd[] = "/* User Code End */";

// The pieces of kExamSource, its Chinese in GBK.
std::vector<Piece> examPieces() {
    std::vector<Piece> pieces;
    const char* line = kExamSource;
    while (*line != '\0') {
        const char* end = strchr(line, '\n');
        std::string text(line, end - line);
        line = end + 1;
        int first = 0, second = 0;
        if (sscanf(text.c_str(), "@region %d %d", &first, &second) == 2)
            pieces.push_back({Piece::kRegion, "", first, second, "", ""});
        else if (sscanf(text.c_str(), "@slot %d %d", &first, &second) == 2)
            pieces.push_back({Piece::kLineSlot, "", 0, first, std::string(second, ' '), slotMarker(first)});
        else if (sscanf(text.c_str(), "@inline %d %d", &first, &second) == 2)
            pieces.push_back({Piece::kInlineSlot, "", 0, first, std::string(second, ' '), slotMarker(first)});
        else
            pieces.push_back({Piece::kFixed, gbk(text), 0, 0, "", ""});
    }
    return pieces;
}

// Lines as the exam system writes them: CR LF after each.
std::string joinedWithCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The distributable form of the exam: empty region lines, placeholders.
std::vector<std::string> templateLines(const std::vector<Piece>& pieces) {
    std::vector<std::string> lines;
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
        case Piece::kFixed:
            lines.push_back(piece.text);
            break;
        case Piece::kRegion:
            lines.push_back(regionBegin(piece));
            lines.insert(lines.end(), piece.lineLimit, "");
            lines.push_back(kRegionEnd);
            break;
        case Piece::kLineSlot:
            lines.push_back(piece.indent + piece.marker);
            lines.push_back(piece.indent + kPlaceholder);
            break;
        case Piece::kInlineSlot:
            lines.push_back(piece.indent + kPlaceholder + "  " + piece.marker);
            break;
        }
    }
    return lines;
}

// Whether a fixed line is one an examinee's change of fixed text may hit:
// not empty and no marker (a changed marker is another kind of finding).
bool editable(const Piece& piece) {
    return piece.kind == Piece::kFixed && !piece.text.empty() &&
           piece.text.find("/* Program End") == std::string::npos;
}

// ---------------------------------------------------------- submissions

// What a submission holds besides code within its limits.
enum class Fault {
    kNone,
    kOverLimit,        ///< one place broken: a line too many, or code too long
    kChangedText,      ///< one fixed line edited or deleted
    kNul,              ///< a NUL byte hides the rest of a code line
    kUtf8,             ///< re-saved in UTF-8 by an editor
    kMixedLineEnds,    ///< its second half with LF line ends
    kControlZ,         ///< a Ctrl-Z with code after it
    kKinds
};

const char* faultName(Fault fault) {
    static const char* const kNames[] = {"within limits",  "over a limit",      "changed fixed text",
                                         "NUL byte",       "re-saved in UTF-8", "mixed line ends",
                                         "Ctrl-Z and data"};
    return kNames[static_cast<int>(fault)];
}

// Writes examinees' answers to the exam: code of plausible lengths in
// every place, and the fault each submission is given.
class Examinee {
public:
    Examinee(const std::vector<Piece>& pieces, unsigned seed)
        : pieces_(pieces), random_(seed), addedRemark_(gbk(kAddedRemark)),
          hiddenByNul_(std::string(" ") + '\0' + gbk(" hidden(); /* 看不见 */")) {
        for (const char* form : kStatementForms) forms_.push_back(gbk(form));
        for (const Piece& piece : pieces)
            if (editable(piece)) ++editableLines_;
            else if (piece.kind != Piece::kFixed) ++places_;
    }

    // The bytes of one submission with the given fault.
    std::string submission(Fault fault) {
        fault_ = fault;
        brokenPlace_ = fault == Fault::kOverLimit ? below(places_) : -1;
        changedLine_ = fault == Fault::kChangedText ? below(editableLines_) : -1;
        indent_ = below(4) == 0 ? "\t" : std::string(4 * (1 + below(2)), ' ');
        nulWritten_ = false;
        std::string text = joinedWithCrLf(lines());
        return withByteFault(text);
    }

    // 10% over a limit, 5% with changed fixed text, the rest within limits.
    Fault drawnFault() {
        unsigned draw = below(100);
        return draw < 10 ? Fault::kOverLimit : draw < 15 ? Fault::kChangedText : Fault::kNone;
    }

private:
    int below(int limit) { return static_cast<int>(random_() % static_cast<unsigned>(limit)); }

    // A statement of at most maxLength bytes.
    std::string statement(int maxLength) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            char buffer[160];
            const std::string& form = forms_[below(static_cast<int>(forms_.size()))];
            snprintf(buffer, sizeof buffer, form.c_str(), below(100), below(5), below(100), below(100));
            if (static_cast<int>(strlen(buffer)) <= maxLength) return buffer;
        }
        return "i++;";
    }

    // Statements joined until the line is longer than limit.
    std::string tooLong(int limit) {
        std::string code = statement(limit);
        while (static_cast<int>(code.size()) <= limit + 3) code += " " + statement(limit);
        return code;
    }

    // The submission's lines: fixed text as given (or changed), places filled.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        int place = 0, fixedLine = 0;
        for (const Piece& piece : pieces_) {
            if (piece.kind == Piece::kFixed) {
                bool hit = editable(piece) && fixedLine++ == changedLine_;
                if (!hit) out.push_back(piece.text);
                else if (below(2) == 0) out.push_back(piece.text + addedRemark_);
                // else: the line deleted
                continue;
            }
            bool broken = place++ == brokenPlace_;
            if (piece.kind == Piece::kRegion) fillRegion(piece, broken, &out);
            else if (piece.kind == Piece::kLineSlot) fillLineSlot(piece, broken, &out);
            else fillInlineSlot(piece, broken, &out);
        }
        return out;
    }

    // Code lines within the region's limits (a few braces besides, which
    // do not count); broken: a line too many or a line too long.
    void fillRegion(const Piece& region, bool broken, std::vector<std::string>* out) {
        out->push_back(regionBegin(region));
        // Measured from the first non-blank byte with the newline: one
        // byte to spare below the limit keeps within it.
        const int longest = region.lengthLimit - 2;
        int count = 1 + below(region.lineLimit);
        bool tooMany = broken && below(2) == 0;
        if (tooMany) count = region.lineLimit + 1;
        int longLine = broken && !tooMany ? below(count) : -1;
        for (int i = 0; i < count; ++i) {
            std::string code = i == longLine ? tooLong(region.lengthLimit) : statement(longest);
            if (fault_ == Fault::kNul && !nulWritten_) {
                code += hiddenByNul_;
                nulWritten_ = true;
            }
            out->push_back(indent_ + indent_ + code);
            if (below(6) == 0) out->push_back(indent_ + indent_ + (below(2) ? "{" : "}"));
        }
        out->push_back(kRegionEnd);
    }

    void fillLineSlot(const Piece& slot, bool broken, std::vector<std::string>* out) {
        out->push_back(slot.indent + slot.marker);
        out->push_back(slot.indent +
                       (broken ? tooLong(slot.lengthLimit) : statement(slot.lengthLimit - 2)));
    }

    void fillInlineSlot(const Piece& slot, bool broken, std::vector<std::string>* out) {
        std::string code = broken ? tooLong(slot.lengthLimit) : statement(slot.lengthLimit - 2);
        out->push_back(slot.indent + code + "  " + slot.marker);
    }

    // The faults that lie in the bytes rather than in the code.
    std::string withByteFault(std::string text) {
        switch (fault_) {
        case Fault::kUtf8:
            return converted(text, "UTF-8", "GBK");
        case Fault::kMixedLineEnds:
            for (size_t at = text.find("\r\n", text.size() / 2); at != std::string::npos;
                 at = text.find("\r\n", at))
                text.erase(at, 1);
            return text;
        case Fault::kControlZ:
            return text + "\x1a" + "int hidden(void) { return 1; }\r\n";
        default:
            return text;
        }
    }

    const std::vector<Piece>& pieces_;
    std::mt19937 random_;
    const std::string addedRemark_;
    const std::string hiddenByNul_;  ///< a NUL and code the check does not see
    std::vector<std::string> forms_;
    int editableLines_ = 0;
    int places_ = 0;
    Fault fault_ = Fault::kNone;
    int brokenPlace_ = -1;
    int changedLine_ = -1;
    std::string indent_;
    bool nulWritten_ = false;
};

// The fault of submission index: a few fixed ones carry the byte faults.
Fault faultOf(unsigned index, Examinee* examinee) {
    Fault drawn = examinee->drawnFault();
    switch (index) {
    case 1111: return Fault::kNul;
    case 3333: return Fault::kUtf8;
    case 5555: return Fault::kMixedLineEnds;
    case 7777: return Fault::kControlZ;
    default: return drawn;
    }
}

std::string roomFolder(const std::string& tree, unsigned index) {
    char name[32];
    snprintf(name, sizeof name, "/room-%03u", index / kSeatsPerRoom);
    return tree + name;
}

std::string seatFolder(const std::string& tree, unsigned index) {
    char name[32];
    snprintf(name, sizeof name, "/seat-%02u", index % kSeatsPerRoom);
    return roomFolder(tree, index) + name;
}

std::string submissionPath(const std::string& tree, unsigned index) {
    return seatFolder(tree, index) + "/answer.c";
}

void makeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) fail("cannot create " + path + ": " + strerror(errno));
}

void writeFile(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        fclose(file) != 0)
        fail("cannot write " + path);
}

// What was generated, for the reader to set against the audit's tally.
struct TreeSummary {
    unsigned byFault[static_cast<int>(Fault::kKinds)] = {};
    size_t smallest = SIZE_MAX;
    size_t largest = 0;
    size_t total = 0;
};

// Writes kSubmissions submissions under tree, one at a time: a child
// started from this process inherits its peak memory, which must stay
// below the audit's for the audit's peak to show.
TreeSummary writeTree(const std::string& tree, const std::vector<Piece>& pieces) {
    TreeSummary summary;
    Examinee examinee(pieces, kSeed);
    makeFolder(tree);
    for (unsigned index = 0; index < kSubmissions; ++index) {
        if (index % kSeatsPerRoom == 0) makeFolder(roomFolder(tree, index));
        makeFolder(seatFolder(tree, index));
        Fault fault = faultOf(index, &examinee);
        std::string bytes = examinee.submission(fault);
        writeFile(submissionPath(tree, index), bytes);
        ++summary.byFault[static_cast<int>(fault)];
        summary.smallest = std::min(summary.smallest, bytes.size());
        summary.largest = std::max(summary.largest, bytes.size());
        summary.total += bytes.size();
        stopIfAsked();
    }
    return summary;
}

// kLargeCopies copies of tree under large, copy-N/room-NNN/seat-NN:
// hard links, so the copies cost directories but no file data.
void linkCopies(const std::string& tree, const std::string& large) {
    makeFolder(large);
    for (unsigned copy = 0; copy < kLargeCopies; ++copy) {
        std::string copyTree = large + "/copy-" + std::to_string(copy);
        makeFolder(copyTree);
        for (unsigned index = 0; index < kSubmissions; ++index) {
            if (index % kSeatsPerRoom == 0) makeFolder(roomFolder(copyTree, index));
            makeFolder(seatFolder(copyTree, index));
            std::string target = submissionPath(copyTree, index);
            if (link(submissionPath(tree, index).c_str(), target.c_str()) != 0)
                fail("cannot link " + target + ": " + strerror(errno));
        }
        stopIfAsked();
    }
}

// Every kSubmissions / kLoopSample-th submission's path, one a line.
void writeLoopSample(const std::string& tree, const std::string& listPath) {
    std::string list;
    for (unsigned index = 0; index < kSubmissions; index += kSubmissions / kLoopSample)
        list += submissionPath(tree, index) + "\n";
    writeFile(listPath, list);
}

// ---------------------------------------------------------- measuring

struct Measure {
    double seconds = 0;
    double cpuSeconds = 0;  ///< user and system, the child's and its waited-for children's
    long peakKilobytes = 0;
    int exitStatus = 0;  ///< or 128 + the signal that ended it
};

// A command and where its standard streams go.
struct Command {
    std::vector<std::string> arguments;
    std::string inputPath = "/dev/null";
    std::string outputPath = "/dev/null";
    int worstAcceptedStatus = 0;  ///< answer-audit ends with 1 when there is anything to look at
};

double secondsOf(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs command once after a sync (no run pays for writing back what an
// earlier one left dirty); its wall and CPU time, peak resident size and
// status.
Measure runOnce(const Command& command) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, command.inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, command.outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    sync();
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) fail(command.arguments[0] + ": " + strerror(error));
    int status;
    rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) fail(std::string("wait4: ") + strerror(errno));
    auto end = std::chrono::steady_clock::now();
    Measure measure{std::chrono::duration<double>(end - start).count(),
                    secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime), usage.ru_maxrss,
                    WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
    stopIfAsked();
    if (measure.exitStatus > command.worstAcceptedStatus)
        fail(command.arguments[0] + " ended with status " + std::to_string(measure.exitStatus));
    return measure;
}

// The runs of one command, and their median by time.
struct Runs {
    std::vector<Measure> all;
    Measure median() const {
        std::vector<Measure> sorted = all;
        std::sort(sorted.begin(), sorted.end(),
                  [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
        return sorted[sorted.size() / 2];
    }
};

// kRuns runs of each command, after one run of each that warms the page
// cache. The commands take turns, so that a change in the machine's speed
// during the measurement falls on all of them alike and leaves their
// ratios alone.
std::vector<Runs> runsTakingTurns(const std::vector<Command>& commands) {
    std::vector<Runs> runs(commands.size());
    for (const Command& command : commands) runOnce(command);
    for (int round = 0; round < kRuns; ++round)
        for (size_t i = 0; i < commands.size(); ++i) runs[i].all.push_back(runOnce(commands[i]));
    return runs;
}

size_t linesIn(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) fail("cannot read " + path);
    size_t lines = 0;
    char buffer[1 << 16];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, file)) > 0;)
        lines += std::count(buffer, buffer + got, '\n');
    fclose(file);
    return lines;
}

// The last line of a text file, without its newline.
std::string lastLineOf(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) fail("cannot read " + path);
    std::string last, line;
    for (int c; (c = fgetc(file)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
        } else {
            last.swap(line);
            line.clear();
        }
    }
    fclose(file);
    return line.empty() ? last : line;
}

// The machine's load average over the last minute: other work slows
// every run, and the ratios of runs taken in turns less.
std::string loadAverage() {
    FILE* file = fopen("/proc/loadavg", "r");
    char figure[32] = "?";
    if (file != nullptr) {
        if (fscanf(file, "%31s", figure) != 1) strcpy(figure, "?");
        fclose(file);
    }
    return figure;
}

long ownPeakKilobytes() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// ---------------------------------------------------------- the run

struct Options {
    bool quick = false;
    std::string parent = "/tmp";
    std::string check = ANSWER_CHECK_BUILT_TOOL;
    std::string audit = ANSWER_AUDIT_BUILT_TOOL;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool hasValue = i + 1 < argc;
        if (argument == "--quick") options.quick = true;
        else if (argument == "--keep") keepWorkDirectory = true;
        else if (argument == "--dir" && hasValue) options.parent = argv[++i];
        else if (argument == "--check" && hasValue) options.check = argv[++i];
        else if (argument == "--audit" && hasValue) options.audit = argv[++i];
        else {
            fprintf(stderr,
                    "usage: audit_bench [--quick] [--keep] [--dir PARENT] [--check TOOL] [--audit TOOL]\n"
                    "  --quick  skip the peak-memory run on 100,000 submissions\n"
                    "  --keep   keep the generated files (the 100,000 tree is removed all the same)\n"
                    "  --dir    where the working folder is made (default /tmp)\n");
            exit(2);
        }
    }
    return options;
}

void printMethod() {
    printf(
        "answer-audit on %u exam submissions, next to reading every file once and next to a\n"
        "shell loop of answer-check, the examinee's tool (what staff would do without the audit).\n"
        "Method: a GBK template with CR LF line ends and %u submissions filled in as examinees\n"
        "would, generated with a fixed seed in room-NNN/seat-NN/answer.c (%u to a room). The floor,\n"
        "answer-audit -j 1 and -j 2 take turns, %d runs each after one warming run; every run\n"
        "starts after a sync; medians are shown. The loop of answer-check is timed once on a\n"
        "sample of %u files (every %u-th) and multiplied by %u: 10,000 processes take too long.\n"
        "Peak memory is ru_maxrss of the audit (wait4), which cannot show less than this\n"
        "benchmark's own peak (posix_spawn shares its memory until exec).\n\n",
        kSubmissions, kSubmissions, kSeatsPerRoom, kRuns, kLoopSample, kSubmissions / kLoopSample,
        kSubmissions / kLoopSample);
}

void printGenerated(const std::string& templateBytes, const TreeSummary& summary) {
    printf("template: %zu bytes; submissions: %.1f MB, %zu to %zu bytes each\n",
           templateBytes.size(), static_cast<double>(summary.total) / 1e6, summary.smallest, summary.largest);
    printf("generated:");
    for (int fault = 0; fault < static_cast<int>(Fault::kKinds); ++fault)
        printf("%s %u %s", fault == 0 ? "" : ",", summary.byFault[fault],
               faultName(static_cast<Fault>(fault)));
    printf("\n");
}

std::string seconds(const std::vector<Measure>& runs) {
    std::string all;
    for (const Measure& run : runs) {
        char figure[32];
        snprintf(figure, sizeof figure, "%s%.3f", all.empty() ? "" : " ", run.seconds);
        all += figure;
    }
    return all;
}

void printTimeRow(const char* name, const Measure& median, const std::string& allRuns) {
    printf("%-48s %7.3fs %7.3fs   %s\n", name, median.seconds, median.cpuSeconds, allRuns.c_str());
}

// A ratio, its goal and whether it is met.
void printRatio(const char* name, double ratio, const char* goal, bool met) {
    printf("  %-28s %8.2f   %-22s %s\n", name, ratio, goal, met ? "met" : "MISSED");
}

std::vector<std::string> auditArguments(const Options& options, const std::string& templatePath,
                                        const std::string& tree, const std::string& report,
                                        int jobs) {
    return {options.audit, "submissions", templatePath, tree, "--json", report, "-j",
            std::to_string(jobs)};
}

// The times of the floor, the loop and the audit, and their ratios.
void timeCommands(const Options& options, const std::string& templatePath, const std::string& tree,
                  const std::string& directory) {
    const std::string report = directory + "/report.json";
    std::vector<Runs> runs = runsTakingTurns({
        {{"find", tree, "-type", "f", "-exec", "cat", "{}", "+"}},
        {auditArguments(options, templatePath, tree, report, 1), "/dev/null", "/dev/null", 1},
        {auditArguments(options, templatePath, tree, report, 2), "/dev/null", "/dev/null", 1},
    });
    const std::string sample = directory + "/sample.txt";
    writeLoopSample(tree, sample);
    // The file names come on the loop's standard input; Enter is piped
    // to each answer-check, which waits for it before it ends.
    Command loop{{"sh", "-c",
                  "check=$0 template=$1 failed=0\n"
                  "while IFS= read -r f; do\n"
                  "  printf '\\n' | \"$check\" \"$template\" \"$f\" > /dev/null || failed=1\n"
                  "done\n"
                  "exit $failed",
                  options.check, templatePath},
                 sample};
    Measure loopSample = runOnce(loop);
    double loopSeconds = loopSample.seconds * kSubmissions / kLoopSample;

    Measure floor = runs[0].median(), j1 = runs[1].median(), j2 = runs[2].median();
    printf("\n%-48s %8s %8s   %s\n", "command, 10,000 submissions", "median", "its CPU",
           "all runs, wall (s)");
    printTimeRow("(a) find DIR -type f -exec cat {} +  (floor)", floor, seconds(runs[0].all));
    printf("%-48s %7.3fs %7.3fs   %.3f s for %u files, x %u\n", "(b) answer-check loop (extrapolated)",
           loopSeconds, loopSample.cpuSeconds * kSubmissions / kLoopSample, loopSample.seconds,
           kLoopSample, kSubmissions / kLoopSample);
    printTimeRow("(c) answer-audit submissions --json -j 1", j1, seconds(runs[1].all));
    printTimeRow("(c) answer-audit submissions --json -j 2", j2, seconds(runs[2].all));
    printf("\n  %-28s %8s   %-22s\n", "ratio", "measured", "goal");
    printRatio("audit -j 2 / floor", j2.seconds / floor.seconds, "at most 1.5", j2.seconds <= 1.5 * floor.seconds);
    printRatio("loop / audit -j 2", loopSeconds / j2.seconds, "at least 100", loopSeconds >= 100 * j2.seconds);
    printRatio("audit -j 1 / audit -j 2", j1.seconds / j2.seconds, "at least 1.7", j1.seconds >= 1.7 * j2.seconds);
}

// The peak memory and time of one audit with -j 2 over tree, and the
// number of lines of its JSON report (one per submission).
struct MemoryRun {
    Measure measure;
    size_t reportLines;
    std::string tally;
};

MemoryRun measureMemory(const Options& options, const std::string& templatePath,
                        const std::string& tree, const std::string& directory) {
    const std::string report = directory + "/report.json";
    const std::string terminalReport = directory + "/audit-output.txt";
    Measure measure =
        runOnce({auditArguments(options, templatePath, tree, report, 2), "/dev/null", terminalReport, 1});
    MemoryRun run{measure, linesIn(report), lastLineOf(terminalReport)};
    remove(report.c_str());
    remove(terminalReport.c_str());
    return run;
}

void printMemoryRow(const char* name, const MemoryRun& run, size_t submissions) {
    printf("%-36s %9ld KB %8.3fs %11zu %s\n", name, run.measure.peakKilobytes,
           run.measure.seconds, run.reportLines,
           run.reportLines == submissions ? "= submissions" : "!= submissions");
}

// Seconds since start, to tell how long the steps that are not measured took.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

uint64_t blocksCounted = 0;

int countFolderBlocks(const char*, const struct stat* status, int type, struct FTW*) {
    if (type == FTW_D) blocksCounted += static_cast<uint64_t>(status->st_blocks);
    return 0;
}

int countBlocks(const char*, const struct stat* status, int, struct FTW*) {
    blocksCounted += static_cast<uint64_t>(status->st_blocks);
    return 0;
}

// The disk space taken under path, in MB: its folders only, or its
// folders and files (a file counted once for each of its links).
double diskMegabytes(const std::string& path, bool files) {
    blocksCounted = 0;
    nftw(path.c_str(), files ? countBlocks : countFolderBlocks, 32, FTW_PHYS);
    return static_cast<double>(blocksCounted * 512) / 1e6;
}

void measureMemoryAtBothSizes(const Options& options, const std::string& templatePath,
                              const std::string& tree, const std::string& directory) {
    MemoryRun small = measureMemory(options, templatePath, tree, directory);
    printf("\naudit's tally: %s\n", small.tally.c_str());
    printf("\n%-36s %12s %9s %11s\n", "answer-audit -j 2, peak memory", "peak RSS", "time",
           "JSON lines");
    printMemoryRow("10,000 submissions", small, kSubmissions);
    if (options.quick) {
        printf("(--quick: no run on 100,000 submissions)\n");
        return;
    }
    const std::string large = directory + "/large";
    largeTree = large;
    auto start = std::chrono::steady_clock::now();
    linkCopies(tree, large);
    double linking = secondsSince(start);
    double folders = diskMegabytes(large, false);
    MemoryRun big = measureMemory(options, templatePath, large, directory);
    start = std::chrono::steady_clock::now();
    removeTree(large);
    largeTree.clear();
    double removing = secondsSince(start);
    printMemoryRow("100,000 (10 hard-linked copies)", big, kSubmissions * kLargeCopies);
    printf("(the 100,000 tree: linked in %.1f s, %.0f MB of folders, removed in %.1f s)\n", linking,
           folders, removing);
    printf("\n  %-28s %8s   %-22s\n", "ratio", "measured", "goal");
    double ratio = static_cast<double>(big.measure.peakKilobytes) / static_cast<double>(small.measure.peakKilobytes);
    printRatio("peak 100,000 / peak 10,000", ratio, "1 (the same peak)", ratio <= 1.05);
}

}  // namespace

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);
    std::string pattern = options.parent + "/audit-bench-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
        perror(pattern.c_str());
        return 1;
    }
    workDirectory = pattern;
    signal(SIGINT, requestStop);
    signal(SIGTERM, requestStop);
    signal(SIGHUP, requestStop);
    setvbuf(stdout, nullptr, _IOLBF, 0);

    printMethod();
    printf("load average (1 min) at the start: %s\n", loadAverage().c_str());
    std::vector<Piece> pieces = examPieces();
    const std::string templatePath = workDirectory + "/template.c";
    const std::string templateBytes = joinedWithCrLf(templateLines(pieces));
    writeFile(templatePath, templateBytes);
    const std::string tree = workDirectory + "/submissions";
    auto start = std::chrono::steady_clock::now();
    TreeSummary summary = writeTree(tree, pieces);
    printGenerated(templateBytes, summary);
    printf("written in %.1f s, %.0f MB on disk\n", secondsSince(start), diskMegabytes(tree, true));

    timeCommands(options, templatePath, tree, workDirectory);
    measureMemoryAtBothSizes(options, templatePath, tree, workDirectory);
    printf("\nload average (1 min) at the end: %s; this benchmark's own peak: %ld KB; %.0f s in all\n",
           loadAverage().c_str(), ownPeakKilobytes(), secondsSince(start));
    finish(0);
}
