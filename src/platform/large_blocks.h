// Memory for what a run keeps to its end, taken from the system in large
// blocks that it may back with large pages (on Linux, transparent huge
// pages where they are given on request). A cohort's evidence is tens of
// megabytes touched once: in small pages each of thousands costs a fault
// of its own, in large pages a few hundred do. What is allocated is given
// back all at once, when the blocks go. Not safe to share between threads
// that allocate at the same time. The system's side is platform code
// (large_blocks_posix.cpp, large_blocks_windows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <new>
#include <utility>
#include <vector>

// A block of bytes aligned to kLargeBlockAlignment, all zero, large pages
// asked for; nullptr where the system has none to give.
void* takeSystemBlock(size_t bytes);
// Gives back a block takeSystemBlock gave, of the size asked for.
void giveBackSystemBlock(void* block, size_t bytes);

// A large page's size on the systems that have them.
constexpr size_t kLargeBlockAlignment = size_t{2} << 20;

class LargeBlocks : public std::pmr::memory_resource {
public:
    // Blocks of blockBytes at least (rounded up to kLargeBlockAlignment);
    // an allocation larger than one gets a block of its own.
    explicit LargeBlocks(size_t blockBytes = size_t{4} << 20);
    ~LargeBlocks() override;
    LargeBlocks(const LargeBlocks&) = delete;
    LargeBlocks& operator=(const LargeBlocks&) = delete;

    // The bytes allocated so far, alignment included (the memory account).
    uint64_t bytes() const { return allocated_; }

private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    // Nothing is given back before the blocks go.
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    struct Block {
        void* base;
        size_t bytes;
    };
    size_t blockBytes_;
    std::vector<Block> blocks_;
    char* next_ = nullptr;  ///< the free part of the last block
    char* end_ = nullptr;
    uint64_t allocated_ = 0;
};

// An array of size values of a plain type, all zero at first, that does
// not write its zeros: one of a quarter of a large page or more is a block
// from the system of whole large pages (so that the system may give it
// large pages), which comes zeroed; a smaller one is calloc's.
template <typename T>
class ZeroedArray {
public:
    ZeroedArray() = default;
    explicit ZeroedArray(size_t size) : size_(size) {
        if (size > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        data_ = static_cast<T*>(large() ? takeSystemBlock(blockBytes()) : std::calloc(size, sizeof(T)));
        if (data_ == nullptr && size > 0) throw std::bad_alloc();
    }
    ~ZeroedArray() { release(); }
    ZeroedArray(ZeroedArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    ZeroedArray& operator=(ZeroedArray&& other) noexcept {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;

    size_t size() const { return size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

private:
    bool large() const { return size_ * sizeof(T) >= kLargeBlockAlignment / 4; }
    size_t blockBytes() const {
        return (size_ * sizeof(T) + kLargeBlockAlignment - 1) / kLargeBlockAlignment * kLargeBlockAlignment;
    }
    void release() {
        if (data_ == nullptr) return;
        if (large()) giveBackSystemBlock(data_, blockBytes());
        else std::free(data_);
    }

    T* data_ = nullptr;
    size_t size_ = 0;
};
