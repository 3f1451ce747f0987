// The emulator's configuration text and the version line of its output file.
#include <cstring>

#include "fuzz_target.h"
#include "settings/emulator_cfg.h"

int fuzz_cfg_text(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GHashTable* values = new_option_values();
    CfgFlags flags;
    parse_cfg_text(text.data(), text.size(), values, &flags);
    GHashTableIter iter;
    gpointer name = nullptr, value = nullptr;
    g_hash_table_iter_init(&iter, values);
    while (g_hash_table_iter_next(&iter, &name, &value)) {
        // Lines are split at line feeds, and a name ends at its first space.
        FUZZ_CHECK(strchr(static_cast<char*>(name), '\n') == nullptr);
        FUZZ_CHECK(strchr(static_cast<char*>(name), ' ') == nullptr);
        FUZZ_CHECK(value == nullptr || strchr(static_cast<char*>(value), '\n') == nullptr);
    }
    if (memchr(text.data(), '\0', text.size()) == nullptr) {
        // Without a NUL byte both forms read the same.
        GHashTable* again = new_option_values();
        CfgFlags again_flags;
        parse_cfg_text(text.c_str(), again, &again_flags);
        FUZZ_CHECK(g_hash_table_size(again) == g_hash_table_size(values));
        FUZZ_CHECK(again_flags.has_nes_overclock == flags.has_nes_overclock);
        FUZZ_CHECK(again_flags.has_md_overclock == flags.has_md_overclock);
        g_hash_table_destroy(again);
    }
    g_hash_table_destroy(values);

    EmulatorSeries series = EmulatorSeries::v1x;
    gchar* version = accepted_version(text.c_str(), &series);
    FUZZ_CHECK((version == nullptr) == (series == EmulatorSeries::none));
    if (version != nullptr) {
        // The version is a piece of the first line.
        const char* line_end = strchr(text.c_str(), '\n');
        size_t line = line_end ? size_t(line_end - text.c_str()) : strlen(text.c_str());
        FUZZ_CHECK(strchr(version, '\n') == nullptr);
        FUZZ_CHECK(strlen(version) < line);
        FUZZ_CHECK(std::string(text.c_str(), line).find(version) != std::string::npos);
    }
    g_free(version);
    return 0;
}
