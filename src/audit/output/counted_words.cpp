#include "audit/output/counted_words.h"

const char* nounFor(size_t count, const char* singular, const char* plural) {
    return count == 1 ? singular : plural;
}

std::string counted(size_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + nounFor(count, singular, plural);
}
