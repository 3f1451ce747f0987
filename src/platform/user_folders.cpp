/*
 * Joins new path strings, which the caller frees; no folder is created.
 */
#include "platform/user_folders.h"

gchar* default_dat_folder() {
    return g_build_filename(g_get_user_data_dir(), "rovena", "dat", nullptr);
}

gchar* identify_cache_path() {
    return g_build_filename(g_get_user_cache_dir(), "rovena", "identify.cache", nullptr);
}
