#include "driver/pasted_path.h"

#include <cstring>

#include "platform/text_bytes.h"

// A GBK character's second byte is 0x40 or above, so no byte compared here
// (quotation marks, space, tab) can be the middle of a character.

void takePastedPath(char* path) {
    size_t first = 0;
    size_t end = strlen(path);
    while (first < end && isBlank(path[first])) ++first;
    while (end > first && isBlank(path[end - 1])) --end;
    // A lone mark is not a pair: it needs an opening and a closing byte.
    if (end - first < 2) return;
    char opening = path[first];
    if (!isPastingQuote(opening) || path[end - 1] != opening) return;
    size_t insideLength = end - first - 2;
    memmove(path, path + first + 1, insideLength);
    path[insideLength] = '\0';
}
