// A digest of a file's bytes that tells byte-identical files: two 64-bit
// lanes keyed with numbers drawn once a run, so that no examinee can make
// a file whose digest is another's without making the same bytes.
#pragma once

#include <cstdint>
#include <string_view>

struct FileDigest {
    uint64_t first = 0;
    uint64_t second = 0;
    uint64_t length = 0;
    bool known = false;  ///< made from a file's bytes; a digest not known matches none

    // Both digests known and of the same bytes (but for a chance of 2^-128).
    bool sameAs(const FileDigest& other) const {
        return known && other.known && length == other.length && first == other.first &&
               second == other.second;
    }
};

// The digest of bytes, with this run's keys.
FileDigest digestOf(std::string_view bytes);
