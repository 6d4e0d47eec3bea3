/*
 * Runs the pass over an in-memory text using one set of input and output buffers per thread. The
 * buffers are created on a thread's first call and reused by each later call on that thread.
 */
#include "audit/pass_in_memory.h"

#include <memory>

namespace {

// The buffers one pass takes: large, so one set per thread, on the heap.
struct PassBuffers {
    TextInput input;
    TextOutput output;
};

PassBuffers* threadBuffers() {
    thread_local std::unique_ptr<PassBuffers> buffers;
    // Allocated lazily and kept until the thread ends, so the cost is paid once per thread.
    if (!buffers) buffers = std::make_unique<PassBuffers>();
    return buffers.get();
}

}  // namespace

bool runPassInMemory(std::string_view text, const PassOptions& options, OutputSink sink,
                     void* sinkContext, PassOutcome* outcome) {
    PassBuffers* buffers = threadBuffers();
    openTextInputFromMemory(&buffers->input, text.data(), text.size());
    openSinkOutput(&buffers->output, sink, sinkContext);
    *outcome = runPass(&buffers->input, &buffers->output, &options);
    // The result is whether the sink took every write; the pass's findings travel separately in
    // *outcome.
    return closeTextOutput(&buffers->output);
}

size_t passInMemoryBytes() { return sizeof(PassBuffers); }
