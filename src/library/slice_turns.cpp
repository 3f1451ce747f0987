#include "library/slice_turns.h"

namespace {

// A kind told to wait asks again in the next turn; one that has not is no longer waiting (its
// work is done or dropped) and must not hold the others back.
constexpr int64_t kTurnsStillWaiting = 1;

} // namespace

bool SliceTurns::take(unsigned work, int64_t turn) {
    if (taken_ != turn) {
        bool first = true;
        for (unsigned other = 0; other < kKinds && first; ++other)
            first = other == work || refused_[other] <= ran_[other] ||
                    refused_[other] + kTurnsStillWaiting < turn || ran_[other] >= ran_[work];
        if (first) {
            taken_ = turn;
            ran_[work] = turn;
            return true;
        }
    }
    refused_[work] = turn;
    return false;
}
