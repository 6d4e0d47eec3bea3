// Whether standard output was there for the reports to go to.
#pragma once

// Standard output was closed when the process started: a report that goes
// there is lost, which is a failure of the run. Marked once, before any
// command runs.
void markStandardOutputLost();
bool standardOutputLost();
