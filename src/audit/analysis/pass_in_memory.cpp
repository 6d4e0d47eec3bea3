/*
 * Points the reused buffers' input at the text and their output at the sink, runs the pass, and
 * returns whether closing the output succeeded.
 */
#include "audit/analysis/pass_in_memory.h"

bool runPassInMemory(PassBuffers* buffers, std::string_view text, const PassOptions& options,
                     OutputSink sink, void* sinkContext, PassOutcome* outcome) {
    openTextInputFromMemory(&buffers->input, text.data(), text.size());
    openSinkOutput(&buffers->output, sink, sinkContext);
    *outcome = runPass(&buffers->input, &buffers->output, &options);
    return closeTextOutput(&buffers->output);
}
