// DAT files of either form: read whole and in two pieces split anywhere, the two readings give
// the same games; every name is valid UTF-8 and every index points into its table.
#include <glib.h>

#include <cstring>

#include "fuzz_target.h"
#include "library/game_db.h"
#include "library/identify.h"

namespace {

void check(const GameDatabase& db) {
    for (const std::string& system : db.systems)
        FUZZ_CHECK(g_utf8_validate(system.c_str(), gssize(system.size()), nullptr));
    for (const DatGame& game : db.games) {
        FUZZ_CHECK(g_utf8_validate(game.name.c_str(), gssize(game.name.size()), nullptr));
        FUZZ_CHECK(game.system < db.systems.size());
        FUZZ_CHECK(game.rom_count > 0 && game.first_rom + game.rom_count <= db.roms.size());
    }
    for (const DatRom& rom : db.roms) {
        FUZZ_CHECK(g_utf8_validate(rom.name.c_str(), gssize(rom.name.size()), nullptr));
        FUZZ_CHECK(rom.game < db.games.size());
    }
}

} // namespace

int fuzz_dat_reader(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const size_t split = in.u32();
    const std::string text = in.rest();

    GameDatabase whole;
    bool whole_ok = read_dat_text(whole, text.data(), text.size(), "fallback");
    finish_game_database(whole);
    check(whole);

    GameDatabase pieces;
    DatReader reader(pieces, "fallback");
    size_t at = text.empty() ? 0 : split % text.size();
    bool ok = reader.feed(text.data(), at);
    ok = reader.feed(text.data() + at, text.size() - at) && ok;
    ok = reader.finish() && ok;
    FUZZ_CHECK(ok == whole_ok);
    FUZZ_CHECK(pieces.games.size() == whole.games.size());
    for (size_t i = 0; i < whole.games.size(); ++i)
        FUZZ_CHECK(pieces.games[i].name == whole.games[i].name);

    // A file matched against what was read: any ROM's own checksums find its game.
    if (!whole.roms.empty()) {
        const DatRom& rom = whole.roms[split % whole.roms.size()];
        FileDigest digest;
        digest.complete = true;
        Probe probe;
        probe.size = rom.size;
        probe.crc = rom.crc;
        probe.has_sha1 = rom.has_sha1;
        probe.sha1 = rom.sha1;
        digest.probes.push_back(probe);
        GameMatch match = match_digest(whole, rom.name.c_str(), digest);
        if (rom.has_crc && rom.has_size)
            FUZZ_CHECK(match.status == MatchStatus::identified);
        else if (!rom.name.empty())
            FUZZ_CHECK(match.status != MatchStatus::unknown);
    }
    return 0;
}
