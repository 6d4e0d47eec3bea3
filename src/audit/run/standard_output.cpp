/*
 * Records, in one process-wide flag, that standard output was closed.
 */
#include "audit/run/standard_output.h"

namespace {

bool outputLost = false;

}  // namespace

void markStandardOutputLost() {
    outputLost = true;
}

bool standardOutputLost() {
    return outputLost;
}
