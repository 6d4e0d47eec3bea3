// Auditing many submissions on several threads, their results handed on
// in the order of their paths.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "audit/submission_audit.h"

// Audits every path on `jobs` threads, each holding at most budgetPerJob
// bytes. deliver gets each result in the order of paths, on the calling
// thread, as soon as it and those before it are done; only a few results
// wait at any time, whatever the number of paths. waiting is called on
// the calling thread about every 200 ms while a result is awaited, with
// the number delivered so far.
void auditAll(const std::vector<std::string>& paths, const AuditTemplate& auditTemplate,
              int jobs, uint64_t budgetPerJob,
              const std::function<void(SubmissionResult&&)>& deliver,
              const std::function<void(size_t delivered)>& waiting);
