// Line differences between two texts whose lines were numbered (see
// text_lines.h), and FC's blocks of them.
#pragma once

#include <vector>

// Lines [begin, end) of one file, numbered from 0.
struct LineRange {
    int begin;
    int end;
};

// One stretch where the files differ: the first file's lines `first`
// stand where the second file's lines `second` do. Either may be empty.
struct LineChange {
    LineRange first;
    LineRange second;
};

// What FC shows of one difference: each file's lines of it, with the
// common line before and after where there is one.
struct DiffBlock {
    LineRange first;
    LineRange second;
    bool contextBefore = false;  ///< both sides begin with the common line before
    bool contextAfter = false;   ///< both sides end with the common line after
};

// The changes that turn first into second, in order, each separated from
// the next by at least one common line. Ids are small numbers from 0 up,
// as numberLines gives them. The edit script is a shortest one unless the
// difference is so large that a cost cap cuts the search short; it is a
// correct one always.
std::vector<LineChange> diffLineIds(const std::vector<int>& first,
                                    const std::vector<int>& second);

// FC's blocks: changes with fewer than two common lines between them make
// one block, as FC resynchronises only on two matching lines; each block
// gets its common line before and after as context.
std::vector<DiffBlock> groupIntoBlocks(const std::vector<LineChange>& changes,
                                       int firstCount, int secondCount);
