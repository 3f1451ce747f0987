// Rows of one input list that hold the same binding.
#pragma once

#include <string>
#include <vector>

// For each row, the labels of the other rows whose binding is the same, joined by ", "; "" when
// there is none. An empty binding (the input is unbound) and one of blanks only match nothing.
std::vector<std::string> duplicate_partners(const std::vector<std::string>& bindings,
                                            const std::vector<std::string>& labels);

// The tooltip of a row's warning: "Эта же клавиша назначена: " and the other rows.
std::string duplicate_warning(const std::string& partners);
