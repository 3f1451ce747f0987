// The three levels of an option's value: the emulator's configuration (and this session's
// changes, which the command line carries), the module's override file "<home>/<module>.cfg",
// and the game's own "<pgconfig>/<game file base>.<module>.cfg". At game load the emulator
// reads the module's file, then the game's, and each beats what came before.
#pragma once

#include <string>

#include "settings/level_file.h"
#include "settings/option_record.h"

enum class SettingLevel {
    all_games = 0, // the configuration and the command line
    system = 1,    // the module's override file
    game = 2,      // the game's override file
};

// The emulator module a full option name ("-nes.special") belongs to, or "" for a setting of
// no module ("-video.fs", "-sound.volume").
std::string option_module(const std::string& full_name);

// The game's file name without folder and without its last extension, as the emulator names
// per-game files ("Game (E).nes" -> "Game (E)").
std::string game_file_base(const std::string& game_path);

// The module the emulator loads a game file with, when its extension tells it beyond doubt
// ("Game.nes" -> "nes"); "" for a CD image, an archive, or an extension two modules share
// (".pce": pce or pce_fast, ".sfc": snes or snes_faust).
std::string game_module_of(const std::string& game_path);

// The override file of a level for `module` ("nes"): "" for the configuration's level, for no
// module, or for a game level without a game.
std::string level_file_path(SettingLevel level, const std::string& home,
                            const std::string& pgconfig, const std::string& module,
                            const std::string& game_path);

// Whether an override file can set the option (full name): the emulator reads a few settings
// before any game is known, and "<module>.enable" only matters when it picks the module.
bool option_overridable(const std::string& full_name);

// An override file as a layer of values above the option record's (settings/option_record.h):
// each name's last line, as the emulator takes it. At the system level the module's file is
// the one layer; at the game level the game's file comes above it.
OptionLayer level_layer(const std::string& path, const LevelFile& file);

// An override file as found on the disk.
enum class LevelFileState {
    missing,   // no file (or a dangling link): it is created at the first change
    file,      // read whole
    not_file,  // a FIFO, device or folder: never opened for reading
    too_large, // longer than kLevelFileLimit: not read whole, so never rewritten
    unreadable,
};

struct LevelRead {
    LevelFileState state = LevelFileState::missing;
    LevelFile file; // what was read (empty unless `file`)
};

// An override file is a handful of lines; nobody's is a megabyte.
constexpr size_t kLevelFileLimit = 1024 * 1024;

// Reads an override file without blocking on it (a FIFO is left alone), following links as the
// emulator does.
LevelRead read_level_file(const std::string& path);

// Sets (or with nullptr removes) one option's line of an override file. The file is read again
// first, so lines another program wrote meanwhile stay; it is replaced atomically, keeping its
// mode, and removed when nothing but blank lines remains. A link is written through: the file
// it names is replaced and the link stays. The file's folder is made (0700) when missing. On
// failure nothing changes on the disk and `error` says why, in Russian.
bool write_level_setting(const std::string& path, const std::string& name, const char* value,
                         std::string* error);

// Removes an override file: the link itself when it is one, never what it names, and never a
// folder. A missing file is no failure.
bool remove_level_file(const std::string& path, std::string* error);
