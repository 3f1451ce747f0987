// Where the emulator keeps a game's save states, and how it names them.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

// The slots: 0 to 9 are the numbered ones, kAutoStateSlot the automatic state.
inline constexpr int kStateSlots = 10;
inline constexpr int kAutoStateSlot = 10;

// What names a game's state files: the emulator's home and its two settings.
struct StateNaming {
    std::string home;        // the emulator's base folder
    std::string path_state;  // "filesys.path_state"; empty means its default "mcs"
    std::string fname_state; // "filesys.fname_state"; empty means its default "%f.%M%X"
    std::string module;      // the module that loads the game ("nes"), empty when not known
};

// The hash the emulator puts in a state's name (%m, %M): for an iNES file the MD5 of its PRG
// and CHR ROM, the 16-byte header (and a trainer) left out; lower-case hex. Empty where it
// cannot be told without the emulator (any other kind of file).
std::string emulator_game_md5(const char* game_path);

// The paths the emulator may give slot `slot`'s state of `game_path`, in the order it tries
// them (the first without the hash, as %M is at its first evaluation). With `md5` empty, the
// hash's place holds kAnyMd5, which matches any 32 hexadecimal digits. None when the format
// needs something not known here (%s without a module).
inline constexpr char kAnyMd5 = '\x01';
std::vector<std::string> state_file_candidates(const StateNaming& naming, const char* game_path,
                                               const std::string& md5, int slot);

// True when `name` is what `pattern` (a candidate's last component) allows.
bool state_name_matches(const std::string& pattern, const std::string& name);

struct SaveStateFile {
    int slot = 0; // 0-9, or kAutoStateSlot
    std::string path;
    gint64 modified = 0; // Unix seconds
};

// The state files of a game that exist, in slot order, the automatic one last; for each slot
// the first candidate found.
std::vector<SaveStateFile> find_save_states(const StateNaming& naming, const char* game_path,
                                            const std::string& md5);
