// Slices of background work taking turns: one slice a turn of the main loop, and no kind of work
// kept waiting while another runs again and again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/slice_turns.h"

namespace {

// Each turn, the kinds of work that want a slice ask in the order GLib runs their sources; the
// kinds that were let run, as one letter each ('a' for kind 0, ...).
std::string run_turns(const std::vector<std::vector<unsigned>>& asking) {
    SliceTurns turns;
    std::string ran;
    for (size_t turn = 0; turn < asking.size(); ++turn) {
        std::string this_turn;
        for (unsigned work : asking[turn])
            if (turns.take(work, turn))
                this_turn += char('a' + work);
        ran += (this_turn.empty() ? "-" : this_turn) + " ";
    }
    return ran;
}

TEST(SliceTurnsTest, OneSliceATurnAndEveryKindGetsItsTurn) {
    struct Case {
        const char* what;
        std::vector<std::vector<unsigned>> asking;
        const char* ran;
    };
    const Case cases[] = {
        {"one kind alone runs every turn", {{0}, {0}, {0}}, "a a a "},
        {"two kinds alternate, whatever the order they ask in",
         {{0, 1}, {0, 1}, {0, 1}, {1, 0}},
         "a b a b "},
        {"three kinds run in turn, none kept waiting",
         {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {2, 1, 0}},
         "a b c a b "},
        {"a kind that stopped asking holds the others back one turn at most",
         {{0, 1}, {0}, {0}, {0, 2}, {2, 0}},
         "a - a a c "},
        {"the last kind is a kind like any other", {{7, 0}, {7, 0}, {0, 7}}, "h a h "},
        {"no one asking leaves the next turn free", {{0}, {}, {0, 1}}, "a - a "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run_turns(c.asking), c.ran) << c.what;
}

} // namespace
