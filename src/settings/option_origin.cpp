/*
 * Remembers in a hash table where each option's change came from and words that origin for
 * display.
 */
#include "settings/option_origin.h"

GHashTable* new_option_origins() {
    // Origins are packed into the value pointer itself, so only the keys need a free function.
    return g_hash_table_new_full(g_str_hash, g_str_equal, g_free, nullptr);
}

void note_option_origin(GHashTable* origins, const char* full_name, OptionOrigin origin) {
    if (origins != nullptr && full_name != nullptr)
        g_hash_table_replace(origins, g_strdup(full_name), GINT_TO_POINTER(int(origin)));
}

OptionOrigin option_origin(GHashTable* origins, const char* full_name) {
    if (origins == nullptr || full_name == nullptr)
        return OptionOrigin::unknown;
    // A name not in the table looks up as null, which converts to 0, `unknown`.
    return OptionOrigin(GPOINTER_TO_INT(g_hash_table_lookup(origins, full_name)));
}

const char* option_origin_text(OptionOrigin origin) {
    switch (origin) {
    case OptionOrigin::changed_now:
        return "изменено в этом сеансе";
    case OptionOrigin::restored:
        return "восстановлено из настроек программы";
    case OptionOrigin::after_run:
        return "передаётся после каждого успешного запуска";
    case OptionOrigin::unknown:
        break;
    }
    return "";
}
