// The bound of watched folders: a share of the system's inotify limit, within our own bound.
#include <gtest/gtest.h>

#include "platform/folder_watch_limit.h"

TEST(FolderWatchLimit, AShareOfTheSystemsLimit) {
    struct Case {
        const char* text;
        size_t limit;
    } cases[] = {
        {"8192\n", 1024},
        {"192493\n", kFolderWatchMax},
        {"524288", kFolderWatchMax},
        {"16", 2},
        {"1", 1},
        {nullptr, 1024},
        {"", 1024},
        {"many\n", 1024},
        {"-5\n", 1024},
        {"0\n", 1024},
        {"12x\n", 1024},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folder_watch_limit_of(c.text), c.limit) << (c.text ? c.text : "(unreadable)");
    EXPECT_GE(folder_watch_limit(), 1u);
    EXPECT_LE(folder_watch_limit(), kFolderWatchMax);
}
