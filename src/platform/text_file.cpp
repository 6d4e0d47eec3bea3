// What text input and output do on every platform: blocks, text mode where
// this code applies it, and the buffered writer.
#include "platform/text_file.h"

#include <cassert>
#include <cstring>

// Compacts in place with two indexes: to, where kept bytes go, and from, where the next unmoved
// stretch starts; to never passes from. For "a\r\nb\r" with moreFollows, the first CR is dropped
// before its LF, "\nb" moves up one byte, and the final CR is held, leaving "a\nb", length 3.
TextModeResult applyTextMode(char* data, size_t count, bool moreFollows) {
    TextModeResult result = {count, false, false};
    // Cutting at Ctrl-Z comes first, so no byte after it is scanned; a CR just before it is then
    // kept, not held, since nothing follows.
    void* controlZ = memchr(data, 0x1A, count);
    if (controlZ != nullptr) {
        count = static_cast<size_t>(static_cast<char*>(controlZ) - data);
        result.endedByControlZ = true;
        moreFollows = false;
    }
    char* carriageReturn = static_cast<char*>(memchr(data, '\r', count));
    if (carriageReturn == nullptr) {
        result.length = count;
        return result;
    }
    // Each CR LF pair loses its CR: the stretches between them move up.
    size_t to = static_cast<size_t>(carriageReturn - data);
    size_t from = to;
    while (carriageReturn != nullptr) {
        size_t at = static_cast<size_t>(carriageReturn - data);
        memmove(data + to, data + from, at - from);
        to += at - from;
        from = at + 1;
        // A CR as the last byte: with more to come, whether an LF follows is unknown, so
        // fillTextInput puts it at the front of the next block; at the true end it stays a byte.
        if (from == count) {
            if (moreFollows) {
                result.heldCarriageReturn = true;
            } else {
                data[to++] = '\r';
            }
            break;
        }
        if (data[from] != '\n') data[to++] = '\r';  // a lone CR stays
        carriageReturn = static_cast<char*>(memchr(data + from, '\r', count - from));
    }
    // After the break at the end nothing remains, so only a search that ran out moves the tail.
    if (carriageReturn == nullptr) {
        memmove(data + to, data + from, count - from);
        to += count - from;
    }
    result.length = to;
    return result;
}

bool openTextInput(TextInput* input, const char* path) {
    // Only where the C runtime reads bytes raw does this code apply text mode itself.
    input->translate = kFileReadsNeedTextMode;
    input->data = input->block;
    input->next = 0;
    input->end = 0;
    input->dataOffset = 0;
    input->endOfFile = false;
    input->noMoreData = false;
    input->heldCarriageReturn = false;
    input->dataHoldsNul = false;
    input->file = openFileForReading(path);
    if (input->file == nullptr) return false;
    setvbuf(input->file, nullptr, _IONBF, 0);  // blocks go straight to block
    return true;
}

bool canOpenForReading(const char* path) {
    FILE* file = openFileForReading(path);
    if (file == nullptr) return false;
    fclose(file);
    return true;
}

void openTextInputFromMemory(TextInput* input, const char* text, size_t length) {
    input->file = nullptr;
    input->translate = false;
    // Memory text is in text mode already and has no more data, so the first fillTextInput ends
    // it.
    input->data = text;
    input->next = 0;
    input->end = length;
    input->dataOffset = 0;
    input->endOfFile = false;
    input->noMoreData = true;
    input->heldCarriageReturn = false;
    input->dataHoldsNul = memchr(text, '\0', length) != nullptr;
}

void closeTextInput(TextInput* input) {
    if (input->file != nullptr) fclose(input->file);
    input->file = nullptr;
}

bool fillTextInput(TextInput* input) {
    // Counting the consumed block into dataOffset keeps textInputOffset running across blocks.
    input->dataOffset += input->end;
    input->next = 0;
    input->end = 0;
    // A block that Ctrl-Z cuts to nothing sets noMoreData, so the next pass ends the input.
    while (input->end == 0) {
        if (input->noMoreData) {
            input->endOfFile = true;
            return false;
        }
        assert(input->file != nullptr && input->data == input->block);
        size_t start = 0;
        // The held CR goes first so that an LF starting this read pairs with it.
        if (input->heldCarriageReturn) {
            input->block[0] = '\r';
            input->heldCarriageReturn = false;
            start = 1;
        }
        size_t count = fread(input->block + start, 1, sizeof input->block - start, input->file);
        // A short read, whether end or error, ends the data.
        if (count < sizeof input->block - start) input->noMoreData = true;
        count += start;
        if (input->translate) {
            TextModeResult translated = applyTextMode(input->block, count, !input->noMoreData);
            count = translated.length;
            if (translated.endedByControlZ) input->noMoreData = true;
            input->heldCarriageReturn = translated.heldCarriageReturn;
        }
        input->end = count;
    }
    // NUL bytes are rare: one search per block spares one per line.
    input->dataHoldsNul = memchr(input->data, '\0', input->end) != nullptr;
    return true;
}

void openSinkOutput(TextOutput* output, OutputSink sink, void* context) {
    output->sink = sink;
    output->sinkContext = context;
    output->file = nullptr;
    output->used = 0;
    output->handedOver = 0;
    output->failed = false;
}

bool writeToFile(void* file, const char* bytes, size_t length) {
    return fwrite(bytes, 1, length, static_cast<FILE*>(file)) == length;
}

namespace {

// Gives bytes to the sink; after the first failure nothing more is tried.
void handOver(TextOutput* output, const char* bytes, size_t length) {
    // handedOver grows even after a failure, so textOutputOffset still counts every byte written.
    if (length == 0) return;
    if (!output->failed && !output->sink(output->sinkContext, bytes, length))
        output->failed = true;
    output->handedOver += length;
}

void handOverBuffer(TextOutput* output) {
    handOver(output, output->data, output->used);
    output->used = 0;
}

}  // namespace

void writeTextOutputSlowly(TextOutput* output, const char* bytes, size_t length) {
    handOverBuffer(output);
    // The buffer is emptied first to keep the order; a write no smaller than the buffer goes to
    // the sink without being copied.
    if (length >= sizeof output->data) {
        handOver(output, bytes, length);
        return;
    }
    memcpy(output->data, bytes, length);
    output->used = length;
}

void writeRepeatedByte(TextOutput* output, char byte, long long count) {
    while (count > 0) {
        if (output->used == sizeof output->data) handOverBuffer(output);
        size_t room = sizeof output->data - output->used;
        // count is long long, so a chunk is clipped to the room left before it is cast.
        size_t chunk = count < static_cast<long long>(room) ? static_cast<size_t>(count) : room;
        memset(output->data + output->used, byte, chunk);
        output->used += chunk;
        count -= static_cast<long long>(chunk);
    }
}

bool closeTextOutput(TextOutput* output) {
    handOverBuffer(output);
    if (output->file != nullptr) {
        // A failing close also makes the output incomplete.
        if (fclose(output->file) != 0) output->failed = true;
        output->file = nullptr;
    }
    return !output->failed;
}
