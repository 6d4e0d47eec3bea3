// The staff's decisions read back from a CSV file as spreadsheets save
// it: the encodings, line ends and quoting they use, and the files that
// must be refused with the line at fault named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit/output/csv_field.h"
#include "audit/similar/pair_decisions.h"
#include "model/gbk_text.h"

namespace {

// The report's full header row, for the cases that save it whole; the shorter headers further down
// show the reader needs only the a, b and decision columns.
const char kHeader[] =
    "rank,score,a,b,group,places_shared,strongest_place,first_fragment,identical_answers,byte_identical,"
    "decision,note";

// Fails the test with the reader's error message when the reader refuses the bytes, and returns
// whatever decisions it read either way.
std::vector<PairDecision> readOrFail(const std::string& bytes) {
    std::vector<PairDecision> decisions;
    std::string error;
    EXPECT_TRUE(readPairDecisions(bytes, &decisions, &error)) << error;
    return decisions;
}

// The one decision a file holds, or a failure.
PairDecision onlyDecision(const std::string& bytes) {
    std::vector<PairDecision> decisions = readOrFail(bytes);
    EXPECT_EQ(decisions.size(), 1u);
    // Returns a default decision when none was read, so the checks that follow still run after the
    // size check fails.
    return decisions.empty() ? PairDecision() : decisions.front();
}

TEST(PairDecisions, ReadsTheWaysSpreadsheetsSaveTheReport) {
    // The note holds a comma, quotation marks and a CR LF, so csvField must quote it, and the
    // reader must give it back unchanged in every encoding and line-end style below.
    const std::string note = "同一份答案, 见 \"第3行\"\r\n另见批注";
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8 with its byte-order mark, CR LF",
         "\xEF\xBB\xBF" + std::string(kHeader) + "\r\n1,0.87,subs/a.c,subs/b.c,,,,,,,copied," +
             csvField(note) + "\r\n"},
        {"UTF-8 without a byte-order mark, LF",
         std::string(kHeader) + "\n1,0.87,subs/a.c,subs/b.c,,,,,,,copied," + csvField(note) + "\n"},
        {"GBK (a spreadsheet's \"CSV\" on Chinese Windows), CR LF",
         gbk(std::string(kHeader) + "\r\n1,0.87,subs/a.c,subs/b.c,,,,,,,copied," + csvField(note) + "\r\n")},
        {"the lone CR of old Mac spreadsheets, every cell quoted, no line end last",
         "\"a\",\"b\",\"score\",\"decision\",\"note\"\r\"subs/a.c\",\"subs/b.c\",\"0.87\",\"copied\"," +
             csvField(note)},
        {"columns reordered, renamed in capitals, others added, the paths in the other order",
         "Note , Decision,extra,B,A,Score\n" + csvField(note) + ",copied,\"x,y\",subs/a.c,subs/b.c,\"0,87\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PairDecision decision = onlyDecision(c.bytes);
        EXPECT_EQ(decision.decision, Decision::kCopied);
        EXPECT_EQ(decision.note, note);
        EXPECT_TRUE(decision.hasScore);
        // The quoted "0,87" of the last case must also read as 0.87, so a decimal comma is
        // accepted.
        EXPECT_DOUBLE_EQ(decision.score, 0.87);
        // The paths may come in either order, as in the reordered case, so whichever path is not
        // subs/a.c must be subs/b.c.
        EXPECT_EQ(decision.a == "subs/a.c" ? decision.b : decision.a, "subs/b.c");
    }
}

TEST(PairDecisions, KnowsItsWordsAndLeavesUndecidedRowsOut) {
    struct Case {
        const char* cell;
        bool known;
        Decision decision;
    } cases[] = {
        {"copied", true, Decision::kCopied},
        {"  COPIED\t", true, Decision::kCopied},
        {"not copied", true, Decision::kNotCopied},
        {"Not_Copied", true, Decision::kNotCopied},
        {"\xE3\x80\x80not - copied\xC2\xA0", true, Decision::kNotCopied},
        {"undecided", true, Decision::kUndecided},
        {"notcopied", false, Decision::kCopied},
        {"copied!", false, Decision::kCopied},
        {"yes", false, Decision::kCopied},
        {"抄袭", false, Decision::kCopied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // none starts true so the check below shows that decisionOf clears it for every non-blank
        // cell, whether the word is known or not.
        Decision decision = Decision::kUndecided;
        bool none = true;
        EXPECT_EQ(decisionOf(c.cell, &decision, &none), c.known);
        EXPECT_FALSE(none);
        if (c.known) {
            EXPECT_EQ(decision, c.decision);
        }
    }
    // A cell of blanks only is no word, and none tells the caller the cell was empty.
    Decision decision;
    bool none = false;
    EXPECT_FALSE(decisionOf(" \t", &decision, &none));
    EXPECT_TRUE(none);

    // A report's row left as it was is no decision; a note alone is an
    // undecided pair; a formula-like path keeps its defusing ' off.
    std::vector<PairDecision> decisions = readOrFail(
        "a,b,decision,note\r\nx.c,y.c,,\r\n,,,\r\nx.c,z.c,,ask the examinee\r\n'=cmd.c,y.c,copied,\r\n\r\n");
    ASSERT_EQ(decisions.size(), 2u);
    EXPECT_EQ(decisions[0].decision, Decision::kUndecided);
    EXPECT_EQ(decisions[0].note, "ask the examinee");
    EXPECT_EQ(decisions[0].line, 4u);
    EXPECT_FALSE(decisions[0].hasScore);
    EXPECT_EQ(decisions[1].a, "=cmd.c");
    EXPECT_EQ(decisions[1].line, 5u);
    // The same decision twice, in either order of the paths, is one.
    EXPECT_EQ(readOrFail("a,b,decision\nx.c,y.c,copied\ny.c,x.c,Copied\n").size(), 1u);
}

TEST(PairDecisions, RefusesAHostileOrBrokenFileNamingTheLine) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;  // how the message begins
    } cases[] = {
        {"empty", "", "line 1: the file is empty"},
        {"no decision column", "a,b,note\nx.c,y.c,hi\n", "line 1: no column is named decision"},
        {"no path column", "\n\nrank,b,decision\n", "line 3: no column is named a"},
        {"a column named twice", "a,b,decision,A\n", "line 1: two columns are named a"},
        {"UTF-16", std::string("\xFF\xFE" "a\0,\0b\0", 8), "line 1: the file is UTF-16"},
        {"a NUL byte", std::string("a,b,decision\nx.c,y\0.c,copied\n", 29), "line 2: a NUL byte"},
        {"neither UTF-8 nor GBK", "a,b,decision\nx.c,y.c,copied\nx.c,\xFF.c,copied\n",
         "line 3: a byte that is neither UTF-8 nor GBK"},
        {"a byte-order mark on GBK", "\xEF\xBB\xBF" "a,b,decision\n" + gbk("x.c,张.c,copied\n"),
         "line 2: a byte that is not UTF-8"},
        {"a quotation mark left open", "a,b,decision,note\nx.c,y.c,copied,\"never\nclosed\n",
         "line 2: a quotation mark opened here is never closed"},
        {"text after a closing quotation mark", "a,b,decision\n\"x.c\"z,y.c,copied\n",
         "line 2: text after a closing quotation mark"},
        {"a stray quotation mark", "a,b,decision\nx\"c,y.c,copied\n",
         "line 2: a quotation mark inside a field"},
        {"more cells than the header", "a,b,decision\nx.c,y.c,copied,more\n",
         "line 2: more cells than the first row names"},
        {"an unknown decision, after a note over two lines",
         "a,b,decision,note\nx.c,y.c,copied,\"two\r\nlines\"\r\nx.c,z.c,maybe,\r\n",
         "line 4: the decision \"maybe\" is none of"},
        {"a decision without its paths", "a,b,decision\n,y.c,copied\n", "line 2: a decision without the two paths"},
        {"one path twice", "a,b,decision\nx.c,x.c,copied\n", "line 2: a decision on a pair of one path twice"},
        {"a score that is no number", "a,b,decision,score\nx.c,y.c,copied,=1/0\n",
         "line 2: the score \"=1/0\" is no number"},
        {"a score over 1", "a,b,decision,score\nx.c,y.c,copied,1.5\n", "line 2: the score \"1.5\""},
        {"a pair decided two ways", "a,b,decision\nx.c,y.c,copied\n\ny.c,x.c,not copied\n",
         "line 4: this pair was decided otherwise on line 2"},
        {"an escape sequence in a decision is shown safely", "a,b,decision\nx.c,y.c,\x1b[2J\n",
         "line 2: the decision \"\xE2\x90\x9B[2J\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // decisions starts with one element, so the last check shows that a refused file leaves
        // the vector empty.
        std::vector<PairDecision> decisions(1);
        std::string error;
        EXPECT_FALSE(readPairDecisions(c.bytes, &decisions, &error));
        // rfind from position 0 can only find c.error at the start, so this is a prefix check.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_TRUE(decisions.empty());
    }
}

}  // namespace
