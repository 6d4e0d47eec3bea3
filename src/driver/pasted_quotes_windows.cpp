#include "driver/pasted_path.h"

// The Windows console puts a dropped path that holds a blank in double
// quotation marks, which no Windows name can hold. A single one may begin
// and end a real name, so it is taken as typed.
bool isPastingQuote(char mark) {
    return mark == '"';
}
