// A test seam of the folder walk, for the benchmark and the tests that need a slow file system:
// when set, it is called on the walking thread as each folder is entered.
#pragma once

#include <string>

extern void (*folder_entered_hook)(const std::string& folder);
