// Files in text mode, as the Windows C runtime reads and writes them: on
// input a CR LF pair is one newline, a lone CR an ordinary byte, and the
// first Ctrl-Z byte ends the data; on output each newline is the
// platform's line end.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

// An input file read in large blocks. The bytes data[next, end) are read
// and translated but not yet consumed; fillTextInput brings more.
struct TextInput {
    FILE* file;
    char data[262144];
    size_t next;
    size_t end;
    bool endOfFile;      // a read found no more data (the stream's EOF state)
    bool noMoreData;     // the file is exhausted, failed, or hit Ctrl-Z
    bool heldCarriageReturn;  // a CR at a block's end waits for its LF
    bool dataHoldsNul;   // data[next, end) may hold a NUL byte
};

// Opens path for reading. A directory or a missing file cannot be opened.
bool openTextInput(TextInput* input, const char* path);
void closeTextInput(TextInput* input);

// Refills data after everything in it was consumed. Returns false, and
// sets endOfFile, when no more data comes.
bool fillTextInput(TextInput* input);

// Whether path names something that opens for reading as a file.
bool canOpenForReading(const char* path);

// An output file written through a large buffer.
struct TextOutput {
    FILE* file;
    char data[262144];
    size_t used;
};

// Creates or empties path for writing, but never through a symbolic link
// and never when path is the same file as either of the two given paths'
// files, nor anything but a plain file: the masked copy must not destroy
// another file.
bool createMaskedFile(TextOutput* output, const char* path,
                      const char* templatePath, const TextInput* answer);
// Writes bytes; the common case, room left in the buffer, stays inline.
void writeTextOutputSlowly(TextOutput* output, const char* bytes, size_t length);
inline void writeTextOutput(TextOutput* output, const char* bytes, size_t length) {
    if (length > sizeof output->data - output->used) {
        writeTextOutputSlowly(output, bytes, length);
        return;
    }
    memcpy(output->data + output->used, bytes, length);
    output->used += length;
}
void writeRepeatedByte(TextOutput* output, char byte, long long count);
void closeTextOutput(TextOutput* output);

// Deletes path; a failure is not reported.
void removeFile(const char* path);
