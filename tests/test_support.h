// Helpers shared by the tests: GBK bytes made independently of the tool's
// own constants, temporary directories and whole-file reads and writes.
#pragma once

#include <string>

#include "model/gbk_text.h"

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A slot's placeholder as a template distributes it: 30 underscores.
inline const std::string kHolder(30, '_');

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// piece, times times over.
std::string repeated(const std::string& piece, size_t times);

// The bytes a text-mode file written by this build holds for text: each
// newline a CR LF pair on Windows, unchanged elsewhere.
std::string platformText(const std::string& text);

// Runs function with standard output captured and returns what it printed.
template <typename Function>
std::string captureOutput(Function function);

#include "test_support_inline.h"
