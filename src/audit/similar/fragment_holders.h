// Who else holds what a reported pair shares: for each fingerprint the
// pairs share, every submission of the cohort that has it, so that a
// report can say "shared by 4 of 40: A, B, C, D" and lead to the others.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "audit/similar/similar_index.h"

// The most holders listed for one fingerprint: past them it is no rare
// fragment, and its holders are only counted.
constexpr uint32_t kMostHoldersListed = 40;

class FragmentHolders {
public:
    FragmentHolders() = default;
    // The holders of the fingerprints every reported pair shares that no
    // more than kMostHoldersListed have: one pass over the cohort's
    // fingerprints, never a search per pair. The cohort is the one
    // similarity was found in (its fingerprints' sharedBy counted).
    FragmentHolders(const std::vector<SubmissionEvidence>& cohort, const Similarity& similarity);

    // Whether the holders of key are listed.
    bool listed(uint64_t key) const { return holders_.count(key) != 0; }
    // The submissions that have key (indexes into the cohort, ascending);
    // empty where they are not listed.
    const std::vector<uint32_t>& of(uint64_t key) const;

private:
    std::unordered_map<uint64_t, std::vector<uint32_t>> holders_;
};
