// The examinee's tool shows each violation at the console the moment the
// pass finds it.
#pragma once

#include "check/pass.h"

// An observer that writes each violation's message, as the pass words it,
// at the console; it is told of nothing else.
const PassObserver* consoleViolations();
