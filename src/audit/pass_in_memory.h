// The examinee's pass run over a text the audit holds in memory.
#pragma once

#include <cstddef>
#include <string_view>

#include "check/pass.h"
#include "platform/text_file.h"

// Runs the pass over text with options, handing the masked copy (the
// distributable form, with options.fixedFormsAlways) to sink. Returns false
// where the sink refused a write; *outcome is what the pass found either
// way. The pass's buffers are the calling thread's own: allocated on its
// first run (passInMemoryBytes) and kept for the next.
bool runPassInMemory(std::string_view text, const PassOptions& options, OutputSink sink,
                     void* sinkContext, PassOutcome* outcome);

// The memory those buffers take, once per thread that runs the pass.
size_t passInMemoryBytes();
