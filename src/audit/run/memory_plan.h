// How a run that audits many submissions shares its memory out.
#pragma once

#include <cstdint>

struct TemplateCheck;

// What each job may hold, and how many jobs there are. Three quarters of
// the memory go to the submissions, whatever the number of jobs, so that
// whether one fits never depends on it; the rest keeps each job's fixed
// buffers, which bounds the number of jobs.
struct MemoryPlan {
    uint64_t budget;
    int jobs;
};
MemoryPlan planMemory(uint64_t memory, uint64_t templateBytes, int jobs);

// What the template takes while the run lasts: its bytes, its text and
// form, and their tables.
uint64_t templateFootprint(const TemplateCheck& check);
