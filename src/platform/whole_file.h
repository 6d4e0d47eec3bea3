// A whole file's bytes, exactly as they are on disk, held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/open_for_reading.h"

// Who counts the memory a WholeFile holds: asked before it grows, told
// when it gives memory back. take returns false to refuse the growth.
struct MemoryGate {
    void* context;
    bool (*take)(void* context, uint64_t bytes);
    void (*give)(void* context, uint64_t bytes);
};

class WholeFile {
public:
    enum Outcome {
        kRead,
        kCannotOpen,  ///< missing, a directory, or a read failed
        kTooLarge,    ///< more than the budget it was read with
        kChanged,     ///< not the file seen there: changed() says what is
    };

    WholeFile() = default;
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Reads path, holding at most budget bytes: a file whose size is known
    // to be larger is refused before any is read, and memory grows without
    // holding the old and the new past the budget. The memory of an earlier
    // read is used again where it is large enough: one object reading file
    // after file maps memory once, not once a file. A named pipe that
    // nothing writes to reads as empty. With seen, only the file a search
    // saw at path is read, as openForReading tells; anything else there is
    // kChanged, not a byte of it read.
    Outcome read(const char* path, uint64_t budget, const SeenFile* seen = nullptr);

    // What stood at the path instead of the file seen, after kChanged.
    SeenFileChange changed() const { return changed_; }

    // Counts every byte this object holds through gate (nullptr: none);
    // set before the first read.
    void setGate(const MemoryGate* gate) { gate_ = gate; }

    // Gives the memory back where it holds more than keep bytes.
    void trim(size_t keep) {
        if (capacity_ > keep) release();
    }

    char* data() { return data_; }
    size_t size() const { return size_; }
    std::string_view bytes() const { return {data_, size_}; }

    // Keeps only the first size bytes (after text mode shortened them).
    void shrinkTo(size_t size) {
        if (size < size_) size_ = size;
    }

private:
    // Grows the memory to capacity, keeping the first size_ bytes, with
    // the gate's leave.
    bool grow(size_t capacity);
    void release();

    // Platform code (whole_file_posix.cpp, whole_file_windows.cpp): the
    // memory the bytes are held in, grown keeping what it holds (the first
    // size_ bytes), and given back; and whether growing holds the old
    // memory and the new at once.
    bool reserve(size_t capacity);
    void unmap();
    static const bool kGrowthCopies;

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    const MemoryGate* gate_ = nullptr;
    SeenFileChange changed_ = SeenFileChange::kNone;
};

// A file opened to be read byte for byte. Platform code.
struct RawFile {
    int descriptor = -1;
};

// Opens path, but no directory; *sizeHint gets its size where it is a
// plain file, else 0. Sets errno where it fails. With seen, only that
// file, as openForReading tells (*change says why another is refused).
bool openRawFile(const char* path, RawFile* file, uint64_t* sizeHint, const SeenFile* seen,
                 SeenFileChange* change);

// Reads at most count bytes; returns how many, 0 at the end, -1 on an
// error (errno says which).
long readRawFile(RawFile* file, char* into, size_t count);

void closeRawFile(RawFile* file);
