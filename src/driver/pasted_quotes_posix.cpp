#include "driver/pasted_path.h"

// Linux terminals put a dropped or pasted path in single quotation marks
// (followed by a blank); a path copied from elsewhere may come in double
// ones. A name that really begins and ends with a mark is still given as
// an argument.
bool isPastingQuote(char mark) {
    return mark == '"' || mark == '\'';
}
