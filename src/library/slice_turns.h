// Who runs a slice of background work in a turn of the main loop. Several kinds of work are done
// in slices of a few milliseconds each at idle; GLib runs every ready idle source of one priority
// in the same turn, so their slices would add up. At most one slice runs a turn, and of the kinds
// waiting, the one that ran longest ago goes first.
#pragma once

#include <array>
#include <cstdint>

struct SliceTurns {
    static constexpr unsigned kKinds = 8;
    // True when `work` (below kKinds) may run its slice in turn `turn` (counted up by the
    // caller, at least once a turn); else it is to wait and ask again next turn.
    bool take(unsigned work, int64_t turn);

    SliceTurns() {
        ran_.fill(-1);
        refused_.fill(-1);
    }

  private:
    int64_t taken_ = -1; // the turn a slice last ran in
    // Per kind: the turn it last ran in, and the last it was told to wait in.
    std::array<int64_t, kKinds> ran_;
    std::array<int64_t, kKinds> refused_;
};
