/*
 * Computes a keyed two-lane digest of a byte string: each lane starts from a key and the length,
 * folds in each 8-byte word through scramble, and then folds in the zero-padded tail. The keys are
 * drawn on the first call and kept for the run, so digests compare only within one run.
 */
#include "audit/analysis/file_digest.h"

#include <cstring>
#include <random>

namespace {

uint64_t scramble(uint64_t x) {
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct Keys {
    uint64_t first, second;
};

// Drawn once a run: the digest's keys are never in a file's reach.
const Keys& keys() {
    static const Keys drawn = [] {
        std::random_device device;
        auto draw = [&] { return (static_cast<uint64_t>(device()) << 32) ^ device(); };
        Keys k;
        k.first = draw();
        // Forcing second to be odd makes multiplying by it invertible modulo 2^64, so that step
        // never collapses distinct values of b.
        k.second = draw() | 1;
        return k;
    }();
    return drawn;
}

}  // namespace

FileDigest digestOf(std::string_view bytes) {
    const Keys& k = keys();
    FileDigest digest;
    digest.known = true;
    digest.length = bytes.size();
    uint64_t a = k.first ^ bytes.size();
    uint64_t b = k.second + bytes.size();
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        a = scramble(a ^ word) + k.second;
        b = scramble((b + word) * k.second) ^ k.first;
    }
    uint64_t tail = 0;
    // Up to seven leftover bytes fill the low end of tail. For example, 13 bytes leave i at 8 and
    // copy 5. Mixing in the length keeps this zero padding from matching a longer file.
    if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    a = scramble(a ^ tail ^ 0xFF51AFD7ED558CCDull);
    b = scramble(b + tail + k.first);
    digest.first = a;
    digest.second = b;
    return digest;
}
