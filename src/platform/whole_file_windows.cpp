// Whole files on Windows, read in binary mode by the C runtime.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "platform/whole_file.h"

namespace {

constexpr size_t kFirstCapacity = 65536;

// Opens path for reading in binary mode, but no directory.
FILE* openForReading(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    return fopen(path, "rb");
}

}  // namespace

WholeFile::~WholeFile() {
    release();
}

void WholeFile::release() {
    free(data_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

bool WholeFile::reserve(size_t capacity) {
    char* bytes = static_cast<char*>(realloc(data_, capacity));
    if (bytes == nullptr) return false;
    data_ = bytes;
    capacity_ = capacity;
    return true;
}

WholeFile::Outcome WholeFile::read(const char* path, uint64_t budget) {
    release();
    FILE* file = openForReading(path);
    if (file == nullptr) return kCannotOpen;
    setvbuf(file, nullptr, _IONBF, 0);
    uint64_t wanted = kFirstCapacity;
    if (_fseeki64(file, 0, SEEK_END) == 0) {
        long long size = _ftelli64(file);
        if (size > 0) wanted = static_cast<uint64_t>(size) + 1;
        _fseeki64(file, 0, SEEK_SET);
    }
    Outcome outcome = kRead;
    for (;;) {
        if (size_ == capacity_) {
            if (size_ >= budget) {
                outcome = kTooLarge;
                break;
            }
            uint64_t capacity = wanted > capacity_ ? wanted : 2 * static_cast<uint64_t>(capacity_);
            if (capacity > budget + 1) capacity = budget + 1;
            if (capacity > SIZE_MAX / 2 || !reserve(static_cast<size_t>(capacity))) {
                outcome = kTooLarge;
                break;
            }
        }
        size_t count = fread(data_ + size_, 1, capacity_ - size_, file);
        size_ += count;
        if (count == 0) {
            if (ferror(file)) outcome = kCannotOpen;
            break;
        }
    }
    fclose(file);
    if (size_ > budget) outcome = kTooLarge;
    if (outcome != kRead) release();
    return outcome;
}
