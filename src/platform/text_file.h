// Files in text mode, as the Windows C runtime reads and writes them: on
// input a CR LF pair is one newline, a lone CR an ordinary byte, and the
// first Ctrl-Z byte ends the data; on output each newline is the
// platform's line end. The same reader also takes a text held in memory,
// and the same writer can hand its bytes to memory instead of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// The bytes read or written at once.
constexpr size_t kTextBlockSize = 262144;

// An input read in large blocks. The bytes data[next, end) are read and
// translated but not yet consumed; fillTextInput brings more.
struct TextInput {
    FILE* file;                 ///< the file read; nullptr when reading memory
    bool translate;             ///< this code applies text mode (the platform's reads do not)
    char block[kTextBlockSize]; ///< a file's bytes as read, then translated in place
    const char* data;           ///< what the reader takes: block, or the text in memory
    size_t next;
    size_t end;
    uint64_t dataOffset;        ///< where data[0] lies in the whole translated text
    bool endOfFile;             ///< a read found no more data (the stream's EOF state)
    bool noMoreData;            ///< the input is exhausted, failed, or hit Ctrl-Z
    bool heldCarriageReturn;    ///< a CR at a block's end waits for its LF
    bool dataHoldsNul;          ///< data[next, end) may hold a NUL byte
};

// Opens path for reading. A directory or a missing file cannot be opened.
bool openTextInput(TextInput* input, const char* path);

// Reads text, which is in text mode already (see applyTextMode), in place:
// it must outlive the reading.
void openTextInputFromMemory(TextInput* input, const char* text, size_t length);

void closeTextInput(TextInput* input);

// Refills data after everything in it was consumed. Returns false, and
// sets endOfFile, when no more data comes.
bool fillTextInput(TextInput* input);

// The position in the whole translated text of the next byte to be read.
inline uint64_t textInputOffset(const TextInput* input) {
    return input->dataOffset + input->next;
}

// Whether path names something that opens for reading as a file.
bool canOpenForReading(const char* path);

// Platform code (text_file_posix.cpp, text_file_windows.cpp): opens path
// for reading, but no directory, in the text mode of the C runtime where
// there is one; and whether this code must apply text mode to what such a
// file gives.
FILE* openFileForReading(const char* path);
extern const bool kFileReadsNeedTextMode;

// Whether a newline written in the platform's text mode becomes CR LF
// (Windows), rather than staying LF. A file this program wrote in text
// mode reads back as exactly the text written through text mode where it
// does (each CR LF that a newline became turns back into it), and byte for
// byte where it does not: there a CR that was written before a newline is
// a byte of the line, as it is on Windows. Platform code.
extern const bool kTextWritesCrLf;

// What applyTextMode made of a stretch of bytes.
struct TextModeResult {
    size_t length;            ///< bytes left in place
    bool endedByControlZ;     ///< a Ctrl-Z cut the stretch: nothing after it counts
    bool heldCarriageReturn;  ///< the last byte, a CR, was kept back (more follows)
};

// Applies text mode to count bytes at data, in place: cuts them at the
// first Ctrl-Z, makes each CR LF pair one newline, and, when moreFollows,
// keeps a CR at the very end back until what follows it is known.
TextModeResult applyTextMode(char* data, size_t count, bool moreFollows);

// Where a TextOutput's bytes go when its buffer is full or closed: takes
// length bytes and returns false when they could not all be kept.
typedef bool (*OutputSink)(void* context, const char* bytes, size_t length);

// An output written through a large buffer, to a file or to a sink.
struct TextOutput {
    OutputSink sink;           ///< takes each full buffer
    void* sinkContext;
    FILE* file;                ///< the file behind a file sink (closed with it); else nullptr
    char data[kTextBlockSize];
    size_t used;
    uint64_t handedOver;       ///< bytes given to the sink so far
    bool failed;               ///< a write failed: the output is incomplete
};

// Creates or empties path for writing, but never through a symbolic link
// and never when path is the same file as the template's or the open
// answer's (answer may be nullptr), nor anything but a plain file: the
// masked copy must not destroy another file. Platform code.
bool createMaskedFile(TextOutput* output, const char* path,
                      const char* templatePath, const TextInput* answer);

// An output whose bytes go to sink, unchanged (no line end translation).
void openSinkOutput(TextOutput* output, OutputSink sink, void* context);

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

// The number of bytes written so far, buffered ones included.
inline uint64_t textOutputOffset(const TextOutput* output) {
    return output->handedOver + output->used;
}

// Hands the rest to the sink and closes the file, if any. Returns false
// when any write or the close failed (a full disk, a quota, an I/O
// error): what the output holds is then incomplete.
bool closeTextOutput(TextOutput* output);

// Deletes path; a failure is not reported. Platform code.
void removeFile(const char* path);

// The file sink for a file opened by platform code: writes with fwrite.
bool writeToFile(void* file, const char* bytes, size_t length);
