// The examinee's pass run over a text the audit holds in memory.
#pragma once

#include <cstddef>
#include <string_view>

#include "check/pass.h"
#include "platform/text_file.h"

// The buffers one pass runs in: large (passInMemoryBytes), so made once by
// whoever runs passes (a job of the batch, a command checking one file) and
// used again for each pass. Never used by two threads at once.
struct PassBuffers {
    TextInput input;
    TextOutput output;
};

// Runs the pass over text with options in buffers, handing the masked
// copy (the distributable form, with options.fixedFormsAlways) to sink.
// Returns false where the sink refused a write; *outcome is what the pass
// found either way.
bool runPassInMemory(PassBuffers* buffers, std::string_view text, const PassOptions& options,
                     OutputSink sink, void* sinkContext, PassOutcome* outcome);

// The memory one set of buffers takes.
constexpr size_t passInMemoryBytes() { return sizeof(PassBuffers); }
