// A whole file's bytes, exactly as they are on disk, held in memory.
// Platform code (whole_file_posix.cpp, whole_file_windows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class WholeFile {
public:
    enum Outcome {
        kRead,
        kCannotOpen,  ///< missing, a directory, or a read failed
        kTooLarge,    ///< more than the budget it was read with
    };

    WholeFile() = default;
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Reads path, holding at most budget bytes; what was held before is
    // released first. A named pipe that nothing writes to reads as empty.
    Outcome read(const char* path, uint64_t budget);

    char* data() { return data_; }
    size_t size() const { return size_; }
    std::string_view bytes() const { return {data_, size_}; }

    // Keeps only the first size bytes (after text mode shortened them).
    void shrinkTo(size_t size) {
        if (size < size_) size_ = size;
    }

private:
    void release();
    bool reserve(size_t capacity);

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
