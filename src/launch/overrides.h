// The emulator's override files: at game load it reads "<home>/<module>.cfg" and
// "<pgconfig folder>/<game file base>.<module>.cfg", and for that session their settings win over
// the command line. These functions tell which of the options a launch passes such a file sets.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/emulator_files.h"
#include "settings/option_levels.h"

// Where the override files of one launch are.
struct OverrideContext {
    std::string home;        // the emulator's home
    std::string pgconfig;    // the per-game folder (filesys.path_pgconfig resolved)
    std::string game_module; // the module that will load the game ("nes"), "" when unknown
    std::string game_path;   // the game as passed, in the file system's encoding
};

// The override files that apply to an option, in the order the emulator reads them (a later
// one wins): the module file, then the per-game file. The module is the option's own, or the
// game's for an option of no module; none at all when neither is known, or when the option
// belongs to another module than the one that loads the game.
std::vector<std::string> override_files(const OverrideContext& context,
                                        const std::string& full_name);

// Setting names (without "-") of an override file's text: every line "<name> <value>" or a bare
// "<name>", comment lines (";") and empty lines skipped. Bytes that are not UTF-8 are no harm.
std::set<std::string> override_setting_names(const char* text, size_t length);

// The files that override options, read once each. Unreadable files, folders, FIFOs and other
// non-regular files count as absent; only the first kOverrideReadLimit bytes of a file are read.
class OverrideFiles {
  public:
    explicit OverrideFiles(OverrideContext context) : context_(std::move(context)) {}
    // The file whose value the emulator will use instead of the one passed, or "" for none.
    std::string overriding_file(const std::string& full_name);

  private:
    const std::set<std::string>& names_in(const std::string& path);
    OverrideContext context_;
    std::map<std::string, std::set<std::string>> read_;
};

// An override file is a handful of lines; nobody's is a megabyte.
constexpr size_t kOverrideReadLimit = 1024 * 1024;
