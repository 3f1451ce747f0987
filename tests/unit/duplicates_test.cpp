/*
 * Checks how inputs that share a binding are reported: each row gets the labels of the other rows
 * with the very same text, and a list of labels becomes a warning.
 */
#include "input/duplicates.h"

#include <gtest/gtest.h>

namespace {

TEST(Duplicates, RowsWithTheSameBindingNameEachOther) {
    const struct {
        std::vector<std::string> bindings;
        std::vector<std::string> partners;
    } cases[] = {
        {{"keyboard 0x0 4", "keyboard 0x0 5", "keyboard 0x0 4"}, {"C", "", "A"}},
        {{"keyboard 97", "keyboard 97", "keyboard 97"}, {"B, C", "A, C", "A, B"}},
        // Unbound inputs are no duplicates of each other.
        {{"", "", " ", " "}, {"", "", "", ""}},
        {{"keyboard 0x0 4 || keyboard 0x0 82", "keyboard 0x0 4"}, {"", ""}},
        {{"joystick 0000000001010000 0000000c", "joystick 0000000001010000 0000000c", ""},
         {"B", "A", ""}},
        {{}, {}},
    };
    // Labels are matched to bindings by index, and there may be more of them than rows: in the
    // first case rows 0 and 2 agree, so they name C and A.
    const std::vector<std::string> labels = {"A", "B", "C", "D"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bindings.size());
        EXPECT_EQ(duplicate_partners(c.bindings, labels), c.partners);
    }
    EXPECT_EQ(duplicate_warning("Up, Down"), "Эта же клавиша назначена: Up, Down");
}

} // namespace
