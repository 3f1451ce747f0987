/*
 * Turns the kernel's per-user inotify limit into a bounded number of folders: unless the override
 * is set, the /proc text is parsed, divided by eight and clamped between 1 and kFolderWatchMax.
 */
#include "platform/folder_watch_limit.h"

#include <glib.h>

namespace {

constexpr guint64 kOldDefault = 8192;

} // namespace

size_t folder_watch_limit_of(const char* max_user_watches) {
    guint64 watches = kOldDefault;
    // g_ascii_strtoull would also accept leading blanks or a minus sign, so the first character
    // must be a digit.
    if (max_user_watches != nullptr && g_ascii_isdigit(max_user_watches[0])) {
        gchar* end = nullptr;
        guint64 value = g_ascii_strtoull(max_user_watches, &end, 10);
        if (end != max_user_watches && (*end == '\0' || g_ascii_isspace(*end)) && value > 0)
            watches = value;
    }
    // 8192 gives 1024; 65536 gives 8192, cut to 4096; 5 gives 0, raised to 1.
    guint64 share = watches / 8;
    if (share < 1)
        share = 1;
    return share < kFolderWatchMax ? size_t(share) : kFolderWatchMax;
}

size_t folder_watch_limit_for_tests = 0;

size_t folder_watch_limit() {
    if (folder_watch_limit_for_tests != 0)
        return folder_watch_limit_for_tests;
    // A /proc file tells no size: it is read to its end.
    g_autofree gchar* text = nullptr;
    g_file_get_contents("/proc/sys/fs/inotify/max_user_watches", &text, nullptr, nullptr);
    return folder_watch_limit_of(text);
}
