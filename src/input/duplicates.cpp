/*
 * Groups list rows by identical binding text and gives each row the labels of the others in its
 * group, with the wording for a warning.
 */
#include "input/duplicates.h"

#include <map>

namespace {

bool blank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

} // namespace

std::vector<std::string> duplicate_partners(const std::vector<std::string>& bindings,
                                            const std::vector<std::string>& labels) {
    std::map<std::string, std::vector<size_t>> rows_of;
    // The text is compared exactly, so bindings that differ by a single blank stay apart.
    for (size_t i = 0; i < bindings.size(); i++)
        if (!blank(bindings[i]))
            rows_of[bindings[i]].push_back(i);
    std::vector<std::string> partners(bindings.size());
    for (const auto& [binding, rows] : rows_of) {
        if (rows.size() < 2)
            continue;
        // Bindings "a", "b", "a" labelled "Up", "Down", "Left" give "Left", "" and "Up".
        for (size_t row : rows) {
            for (size_t other : rows) {
                if (other == row)
                    continue;
                if (!partners[row].empty())
                    partners[row] += ", ";
                partners[row] += other < labels.size() ? labels[other] : "";
            }
        }
    }
    return partners;
}

std::string duplicate_warning(const std::string& partners) {
    return "Эта же клавиша назначена: " + partners;
}
