// Matching the marker literals in a line's text.
#pragma once

#include <cstddef>
#include <cstring>

#include "texts/texts.h"

// A line's text and its length, which the reader already knows.
struct TextView {
    const char* start;
    size_t length;
};

template <size_t size>
bool beginsWith(TextView text, const char (&literal)[size]) {
    return text.length >= size - 1 && memcmp(text.start, literal, size - 1) == 0;
}

// Finds the slot marker anywhere in the text. Every marker starts with '/',
// so the search jumps from one '/' to the next.
inline const char* findSlotMarker(TextView text) {
    constexpr size_t markerLength = sizeof kSlotMarker - 1;
    if (text.length < markerLength) return nullptr;
    const char* p = text.start;
    const char* last = text.start + (text.length - markerLength);  // last start that fits
    while (p <= last) {
        p = static_cast<const char*>(memchr(p, '/', static_cast<size_t>(last - p) + 1));
        if (p == nullptr) return nullptr;
        if (memcmp(p, kSlotMarker, markerLength) == 0) return p;
        ++p;
    }
    return nullptr;
}
