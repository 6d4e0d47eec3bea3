// Telling the pass's observer, where there is one, what the pass met.
#pragma once

#include "check/pass_state.h"

// The line just read, numbered state->lineNumber, began at answerOffset.
inline void notifyLineRead(const PassState* state, uint64_t answerOffset,
                           const TextOutput* masked) {
    const PassObserver* observer = state->observer;
    if (observer != nullptr && observer->lineRead != nullptr)
        observer->lineRead(observer->context, state->lineNumber, answerOffset,
                           textOutputOffset(masked));
}

inline void notifyMarker(const PassState* state, const MarkerEvent* event) {
    const PassObserver* observer = state->observer;
    if (observer != nullptr && observer->marker != nullptr)
        observer->marker(observer->context, event);
}

inline void notifyCode(const PassState* state, CodeKind kind, const char* text, size_t length,
                       bool counted = false) {
    const PassObserver* observer = state->observer;
    if (observer != nullptr && observer->code != nullptr) {
        CodeEvent event = {kind, state->lineNumber, text, length, counted};
        observer->code(observer->context, &event);
    }
}

// The masked copy leaves out the line just handled (a slot's code over
// its limit).
inline void notifyLeftOut(const PassState* state) {
    const PassObserver* observer = state->observer;
    if (observer != nullptr && observer->leftOut != nullptr)
        observer->leftOut(observer->context, state->lineNumber);
}
