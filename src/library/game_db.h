// The game databases: DAT files (No-Intro, Redump, TOSEC, libretro) read into one table of
// games and their ROMs, indexed by CRC32 and by ROM name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct DatRom {
    std::string name;
    uint64_t size = 0;
    uint32_t crc = 0;
    bool has_size = false;
    bool has_crc = false;
    bool has_sha1 = false;
    std::array<uint8_t, 20> sha1{};
    uint32_t game = 0; // index into GameDatabase::games
};

struct DatGame {
    std::string name;
    uint32_t system = 0;    // index into GameDatabase::systems
    uint32_t first_rom = 0; // its ROMs are GameDatabase::roms[first_rom, first_rom + rom_count)
    uint32_t rom_count = 0;
};

struct GameDatabase {
    // The header names of the DAT files read ("Nintendo - Nintendo Entertainment System").
    std::vector<std::string> systems;
    std::vector<DatGame> games;
    std::vector<DatRom> roms;
    // Built by finish_game_database: ROMs by CRC32, and by name (views into `roms`).
    std::unordered_multimap<uint32_t, uint32_t> by_crc;
    std::unordered_multimap<std::string_view, uint32_t> by_name;
};

// Reads one DAT file's text, in either form: Logiqx XML (`<datafile>`) or clrmamepro text
// (`clrmamepro ( … ) game ( … )`), fed in pieces of any length. Every game read completely is
// added; a fault in the text ends the reading there, keeping what came before it. Names are
// kept as valid UTF-8.
class DatReader {
  public:
    // `fallback_system` names the games when the DAT's header has no name.
    DatReader(GameDatabase& db, std::string fallback_system);
    ~DatReader();
    DatReader(const DatReader&) = delete;
    DatReader& operator=(const DatReader&) = delete;

    // False once the text has a fault; later pieces are then ignored.
    bool feed(const char* data, size_t length);
    // Ends the text; false when it had a fault or ended inside a game.
    bool finish();
    // Games added so far.
    size_t games_added() const { return games_added_; }
    const std::string& error() const { return error_; }

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    size_t games_added_ = 0;
    std::string error_;
};

// Reads a whole DAT text at once (the tests' and the fuzz target's form of DatReader).
bool read_dat_text(GameDatabase& db, const char* data, size_t length,
                   const std::string& fallback_system, std::string* error = nullptr);

// Builds the indexes; call once all DAT files are read.
void finish_game_database(GameDatabase& db);

// Parses hexadecimal digits exactly `digits` long into bytes; false for anything else.
bool parse_hex_bytes(std::string_view text, uint8_t* out, size_t bytes);
