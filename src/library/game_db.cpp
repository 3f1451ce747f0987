/*
 * Reads DAT text, given in pieces, into a GameDatabase and builds its two indexes. The first byte
 * after any mark and blank space picks the form: "<" leads to GLib's markup parser and the xml_
 * callbacks, anything else to a small tokenizer that drives the text_ methods. Both gather one
 * game at a time in Impl through start_game, rom_field and end_rom, and end_game moves it into the
 * database. finish() must follow the last piece to catch a text that breaks off.
 * finish_game_database comes after all readers, because its name index points into db.roms.
 */
#include "library/game_db.h"

#include <glib.h>

#include <cstring>
#include <utility>

#include "library/decimal_text.h"

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// CRC32s are written with 8 digits, but a short one ("0") is still the same number.
bool parse_crc(std::string_view text, uint32_t* out) {
    // Eight digits of four bits fill 32 bits exactly, so this limit keeps the shift below from
    // losing digits. "1F" gives 1, then 1 << 4 | 15 = 31.
    if (text.empty() || text.size() > 8)
        return false;
    uint32_t value = 0;
    for (char c : text) {
        int digit = hex_value(c);
        if (digit < 0)
            return false;
        value = value << 4 | uint32_t(digit);
    }
    *out = value;
    return true;
}

// Valid text is copied as it stands; a bad byte or an inner NUL sends it through
// g_utf8_make_valid. That result is copied into the returned string before g_autofree releases it.
std::string valid_text(std::string_view text) {
    if (g_utf8_validate(text.data(), gssize(text.size()), nullptr) &&
        memchr(text.data(), '\0', text.size()) == nullptr)
        return std::string(text);
    g_autofree gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    return valid;
}

} // namespace

bool parse_hex_bytes(std::string_view text, uint8_t* out, size_t bytes) {
    if (text.size() != bytes * 2)
        return false;
    for (size_t i = 0; i < bytes; ++i) {
        int high = hex_value(text[2 * i]);
        int low = hex_value(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // Pairs before a bad digit are already written when the function fails, so `out` counts
        // only after true; rom_field keeps that answer in has_sha1.
        out[i] = uint8_t(high << 4 | low);
    }
    return true;
}

// What both forms share: the game being read and how it is added.
struct DatReader::Impl {
    enum class Form { unknown, xml, text };

    GameDatabase& db;
    std::string fallback_system;
    size_t* games_added;
    std::string* error;
    Form form = Form::unknown;
    size_t mark_seen = 0;
    bool failed = false;
    // The DAT's system, once known: an index into db.systems.
    long system = -1;

    bool in_game = false;
    std::string game_name;
    std::vector<DatRom> game_roms;
    DatRom rom;

    // Logiqx XML.
    GMarkupParseContext* markup = nullptr;
    bool in_header = false;
    bool in_header_name = false;
    std::string header_name;

    // clrmamepro text: the token being read, and the blocks open around it.
    enum class Block { header, game, rom, other };
    enum class Lex { between, word, quoted };
    Lex lex = Lex::between;
    std::string token;
    std::vector<Block> blocks;
    std::string key;
    bool has_key = false;

    Impl(GameDatabase& d, std::string fallback, size_t* added, std::string* err)
        : db(d), fallback_system(std::move(fallback)), games_added(added), error(err) {}
    ~Impl() {
        if (markup != nullptr)
            g_markup_parse_context_free(markup);
    }

    void fail(const std::string& why) {
        if (!failed)
            *error = why;
        failed = true;
    }

    // The first name that is not empty wins. Once a game has been added under the fallback, a
    // header that follows cannot change the system.
    void set_system(std::string_view name) {
        if (system >= 0 || name.empty())
            return;
        db.systems.push_back(valid_text(name));
        system = long(db.systems.size() - 1);
    }

    void start_game() {
        in_game = true;
        game_name.clear();
        game_roms.clear();
    }
    // end_rom has moved the last ROM away, and its has_ flags would otherwise carry over to a ROM
    // that lacks those fields.
    void start_rom() { rom = DatRom(); }
    // A value that does not parse only leaves its has_ flag false; the ROM still stays in the
    // game.
    void rom_field(std::string_view name, std::string_view value) {
        if (name == "name")
            rom.name = valid_text(value);
        else if (name == "size")
            rom.has_size = parse_decimal(value, &rom.size);
        else if (name == "crc")
            rom.has_crc = parse_crc(value, &rom.crc);
        else if (name == "sha1")
            rom.has_sha1 = parse_hex_bytes(value, rom.sha1.data(), rom.sha1.size());
    }
    void end_rom() {
        if (in_game)
            game_roms.push_back(std::move(rom));
    }
    void end_game() {
        in_game = false;
        if (game_roms.empty() || game_name.empty())
            return;
        // set_system ignores an empty name, so "?" makes sure that system is an index before it is
        // stored below. Waiting until a game is really added keeps a DAT without usable games from
        // adding a fallback entry.
        if (system < 0)
            set_system(fallback_system.empty() ? std::string_view("?") : fallback_system);
        uint32_t index = uint32_t(db.games.size());
        // first_rom must be read before the loop adds the ROMs. With 10 ROMs in db and 2 in this
        // game, first_rom is 10 and they land at 10 and 11.
        db.games.push_back(DatGame{std::move(game_name), uint32_t(system), uint32_t(db.roms.size()),
                                   uint32_t(game_roms.size())});
        for (DatRom& r : game_roms) {
            r.game = index;
            db.roms.push_back(std::move(r));
        }
        game_roms.clear();
        ++*games_added;
    }

    // --- Logiqx XML ---

    static Impl* self(gpointer data) { return static_cast<Impl*>(data); }

    static void xml_start(GMarkupParseContext*, const gchar* element, const gchar** names,
                          const gchar** values, gpointer data, GError**) {
        Impl* r = self(data);
        if (strcmp(element, "header") == 0 && !r->in_game) {
            r->in_header = true;
        } else if (strcmp(element, "name") == 0 && r->in_header) {
            r->in_header_name = true;
            r->header_name.clear();
        } else if ((strcmp(element, "game") == 0 || strcmp(element, "machine") == 0) &&
                   !r->in_game) {
            r->start_game();
            for (int i = 0; names[i] != nullptr; ++i)
                if (strcmp(names[i], "name") == 0)
                    r->game_name = valid_text(values[i]);
        } else if (strcmp(element, "rom") == 0 && r->in_game) {
            // A ROM's fields are all attributes, so it is opened, filled and closed at the start
            // tag, and xml_end has no case for it.
            r->start_rom();
            for (int i = 0; names[i] != nullptr; ++i)
                r->rom_field(names[i], values[i]);
            r->end_rom();
        }
    }
    static void xml_end(GMarkupParseContext*, const gchar* element, gpointer data, GError**) {
        Impl* r = self(data);
        if (strcmp(element, "header") == 0 && r->in_header) {
            r->in_header = false;
        } else if (strcmp(element, "name") == 0 && r->in_header_name) {
            r->in_header_name = false;
            r->set_system(r->header_name);
        } else if ((strcmp(element, "game") == 0 || strcmp(element, "machine") == 0) &&
                   r->in_game) {
            r->end_game();
        }
    }
    static void xml_text(GMarkupParseContext*, const gchar* text, gsize length, gpointer data,
                         GError**) {
        Impl* r = self(data);
        // The name may come in several pieces, so it is joined here and used only at the end tag.
        // The size is tested before the append, so the last piece may carry it past 4096.
        if (r->in_header_name && r->header_name.size() < 4096)
            r->header_name.append(text, length);
    }

    bool feed_xml(const char* data, size_t length) {
        if (markup == nullptr) {
            // The context keeps pointers to this table and to `this` between calls: the table is
            // static, and the Impl stays in place behind DatReader's unique_ptr.
            static const GMarkupParser parser = {xml_start, xml_end, xml_text, nullptr, nullptr};
            markup = g_markup_parse_context_new(&parser, GMarkupParseFlags(0), this, nullptr);
        }
        g_autoptr(GError) e = nullptr;
        if (!g_markup_parse_context_parse(markup, data, gssize(length), &e)) {
            fail(e->message);
            return false;
        }
        return true;
    }

    // --- clrmamepro text ---

    void text_word(std::string_view word) {
        // Words alternate between key and value: in `size 40976 crc 1F`, "size" waits in key until
        // "40976" arrives, then "crc" starts the next pair.
        if (!has_key) {
            key.assign(word.data(), word.size());
            has_key = true;
            return;
        }
        has_key = false;
        if (blocks.empty())
            return; // a value at the top: not a form of ours, but harmless
        switch (blocks.back()) {
        case Block::header:
            if (key == "name")
                set_system(word);
            break;
        case Block::game:
            if (key == "name")
                game_name = valid_text(word);
            break;
        case Block::rom:
            rom_field(key, word);
            break;
        case Block::other:
            break;
        }
    }
    void text_open() {
        if (!has_key)
            return fail("\"(\" without a name");
        has_key = false;
        // An unknown block is pushed as `other`, so its ")" has a partner and its words are passed
        // over: `release ( name X )` inside a game leaves game_name alone.
        Block block = Block::other;
        if (blocks.empty()) {
            if (key == "clrmamepro")
                block = Block::header;
            else if (key == "game" || key == "machine" || key == "resource")
                block = Block::game;
        } else if (blocks.back() == Block::game && key == "rom") {
            block = Block::rom;
        }
        // Nothing of ours nests deeper; a text that does is not read past that.
        if (blocks.size() >= 64)
            return fail("blocks nested too deep");
        blocks.push_back(block);
        if (block == Block::game)
            start_game();
        else if (block == Block::rom)
            start_rom();
    }
    void text_close() {
        // A key still waiting for its value is dropped, so that it cannot pair with the first word
        // after the block.
        has_key = false;
        if (blocks.empty())
            return fail("\")\" without \"(\"");
        Block block = blocks.back();
        blocks.pop_back();
        if (block == Block::rom)
            end_rom();
        else if (block == Block::game)
            end_game();
    }
    void end_token() {
        text_word(token);
        token.clear();
    }

    bool feed_text(const char* data, size_t length) {
        for (size_t i = 0; i < length && !failed; ++i) {
            char c = data[i];
            switch (lex) {
            case Lex::quoted:
                if (c == '"') {
                    lex = Lex::between;
                    // Even an empty pair of quotes hands on a word, which keeps keys and values in
                    // step.
                    end_token();
                } else if (c == '\n') {
                    fail("a line ends inside a quoted text");
                } else if (token.size() < 65536) {
                    token += c;
                }
                break;
            case Lex::word:
                if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')' ||
                    c == '"') {
                    lex = Lex::between;
                    end_token();
                    // When the delimiter is the piece's first byte, i is 0: the unsigned count
                    // wraps here and the loop's ++i brings it back to 0.
                    --i; // the delimiter is read again between tokens
                } else if (token.size() < 65536) {
                    token += c;
                }
                break;
            case Lex::between:
                if (c == '(')
                    text_open();
                else if (c == ')')
                    text_close();
                else if (c == '"')
                    lex = Lex::quoted;
                else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                    lex = Lex::word;
                    token += c;
                }
                break;
            }
        }
        return !failed;
    }

    bool feed(const char* data, size_t length) {
        if (failed)
            return false;
        if (form == Form::unknown) {
            // A byte-order mark and blank space say nothing of the form; the mark may come in
            // pieces.
            static const char kMark[] = "\xEF\xBB\xBF";
            size_t i = 0;
            while (i < length && mark_seen < 3 && data[i] == kMark[mark_seen]) {
                ++mark_seen;
                ++i;
            }
            if (i == length)
                return true;
            if (mark_seen > 0 && mark_seen < 3) {
                // Not a mark after all: its bytes are the text's first.
                form = Form::text;
                // These bytes may have come in earlier pieces, but they matched kMark, so they are
                // fed again from there. After "\xEF\xBB" and then "x", mark_seen is 2 and both
                // bytes go ahead of the "x".
                feed_text(kMark, mark_seen);
            } else {
                while (i < length && g_ascii_isspace(data[i]))
                    ++i;
                if (i == length) {
                    mark_seen = 3;
                    return true;
                }
                form = data[i] == '<' ? Form::xml : Form::text;
            }
            data += i;
            length -= i;
        }
        return form == Form::xml ? feed_xml(data, length) : feed_text(data, length);
    }

    bool finish() {
        if (failed)
            return false;
        if (form == Form::xml) {
            g_autoptr(GError) e = nullptr;
            if (!g_markup_parse_context_end_parse(markup, &e))
                fail(e->message);
        } else if (form == Form::text) {
            // A word ends only at a delimiter, so one that runs to the end of the text is still
            // waiting in token.
            if (lex == Lex::word)
                end_token();
            if (lex == Lex::quoted || !blocks.empty())
                fail("the text ends inside a block");
        } else {
            fail("empty");
        }
        return !failed;
    }
};

// impl_ is declared before games_added_ and error_, so their addresses are taken before they are
// constructed; the Impl constructor may store the pointers but not write through them.
DatReader::DatReader(GameDatabase& db, std::string fallback_system)
    : impl_(std::make_unique<Impl>(db, std::move(fallback_system), &games_added_, &error_)) {}

DatReader::~DatReader() = default;

bool DatReader::feed(const char* data, size_t length) {
    return impl_->feed(data, length);
}

bool DatReader::finish() {
    return impl_->finish();
}

bool read_dat_text(GameDatabase& db, const char* data, size_t length,
                   const std::string& fallback_system, std::string* error) {
    DatReader reader(db, fallback_system);
    bool ok = reader.feed(data, length) && reader.finish();
    if (error != nullptr)
        *error = reader.error();
    return ok;
}

void finish_game_database(GameDatabase& db) {
    // Clearing first lets the indexes be built again after more DATs are read. Until that is done
    // by_name must not be used, since growth of db.roms can move the strings its views look at.
    db.by_crc.clear();
    db.by_name.clear();
    db.by_crc.reserve(db.roms.size());
    db.by_name.reserve(db.roms.size());
    for (uint32_t i = 0; i < db.roms.size(); ++i) {
        const DatRom& rom = db.roms[i];
        // A ROM with a CRC but no size cannot be found through by_crc. ROMs that share a CRC are
        // all kept, each as its position in db.roms.
        if (rom.has_crc && rom.has_size)
            db.by_crc.emplace(rom.crc, i);
        if (!rom.name.empty())
            db.by_name.emplace(std::string_view(rom.name), i);
    }
}
