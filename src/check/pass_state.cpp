/*
 * Starts a run's state from its options and reports violations. Each violation is formatted once,
 * handed to the observer's violation callback when there is one, and counted either way.
 */
#include "check/pass_state.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>

void resetPassState(PassState* state, const PassOptions* options) {
    state->lineNumber = 0;
    state->errorCount = 0;
    state->afterEnd = false;
    state->inRegion = false;
    state->savedEndLine[0] = '\0';
    state->endLineNumber = 0;
    state->regionLineLimit = 0;
    state->regionLineCount = 0;
    state->lengthLimit = 0;
    state->fixedFormsAlways = options->fixedFormsAlways;
    state->observer = options->observer;
}

void reportLineError(PassState* state, const char* format, ...) {
    // The longest message, with three numbers of eleven characters, takes
    // well under this.
    char message[256];
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    assert(length > 0 && static_cast<size_t>(length) < sizeof message);
    const PassObserver* observer = state->observer;
    // The line number handed over is the state's, that of the line being handled.
    if (observer != nullptr && observer->violation != nullptr)
        observer->violation(observer->context, state->lineNumber, message,
                            static_cast<size_t>(length));
    // Counted with wrapping, so a count past 2^31 - 1 turns negative without signed overflow.
    state->errorCount = incremented(state->errorCount);
}
