// Auditing many submissions on several threads, their results handed on
// in the order in which their paths come.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "audit/submission_audit.h"

// Audits every path that nextPath gives (until it returns false) on `jobs`
// threads, each holding at most budgetPerJob bytes, and returns when all
// are done. nextPath is called on a thread of its own, ahead of the
// audits; deliver is called on one thread at a time,
// which gets each result in the order of the paths as soon as it and
// those before it are done. Only a few results wait at any time, whatever
// the number of paths.
void auditAll(const std::function<bool(std::string*)>& nextPath,
              const AuditTemplate& auditTemplate, int jobs, uint64_t budgetPerJob,
              const std::function<void(SubmissionResult&&)>& deliver);
