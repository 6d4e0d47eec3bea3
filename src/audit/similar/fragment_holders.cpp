#include "audit/similar/fragment_holders.h"

#include <cassert>

FragmentHolders::FragmentHolders(const std::vector<SubmissionEvidence>& cohort, const Similarity& similarity) {
    for (const PairMatch& pair : similarity.pairs)
        for (const PlaceMatch& place : pair.places)
            for (const SharedPrint& print : place.prints)
                if (print.sharedBy <= kMostHoldersListed) holders_[print.key];
    if (holders_.empty()) return;
    for (uint32_t s = 0; s < cohort.size(); ++s)
        for (const Fingerprint& print : cohort[s].prints) {
            // A key listed is shared, by few: most are not looked up.
            assert(print.sharedBy >= 1);
            if (print.sharedBy < 2 || print.sharedBy > kMostHoldersListed) continue;
            auto found = holders_.find(print.key);
            // A key is once in a submission's prints: the list stays ascending.
            if (found != holders_.end()) found->second.push_back(s);
        }
#ifndef NDEBUG
    for (const auto& entry : holders_) assert(entry.second.size() <= kMostHoldersListed);
#endif
}

const std::vector<uint32_t>& FragmentHolders::of(uint64_t key) const {
    static const std::vector<uint32_t> kNone;
    auto found = holders_.find(key);
    return found == holders_.end() ? kNone : found->second;
}
