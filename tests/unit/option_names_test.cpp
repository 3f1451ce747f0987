#include "settings/option_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    const char* cname;
    const char* system_id;
    const char* full_name; // nullptr: the widget names no option
};

const NameCase kNameCases[] = {
    // A "-" id is the option's own name, whichever system is selected.
    {"-video.fs", nullptr, "-video.fs"},
    {"-video.fs", "-snesfaust", "-video.fs"},
    {"-nes.overclock", "-md", "-nes.overclock"},
    // A "." id is the selected system's option; two systems use their module names.
    {".videoip", "-snesfaust", "-snes_faust.videoip"},
    {".videoip", "-pcefast", "-pce_fast.videoip"},
    {".tblur.accum.amount", "-pcefast", "-pce_fast.tblur.accum.amount"},
    {".videoip", "-lynx", "-lynx.videoip"},
    {".videoip", "-gb", "-gb.videoip"},
    {".videoip", "-gba", "-gba.videoip"},
    {".videoip", "-ngp", "-ngp.videoip"},
    {".videoip", "-nes", "-nes.videoip"},
    {".videoip", "-pce", "-pce.videoip"},
    {".videoip", "-pcfx", "-pcfx.videoip"},
    {".videoip", "-gg", "-gg.videoip"},
    {".videoip", "-md", "-md.videoip"},
    {".videoip", "-sms", "-sms.videoip"},
    {".videoip", "-ss", "-ss.videoip"},
    {".videoip", "-psx", "-psx.videoip"},
    {".videoip", "-snes", "-snes.videoip"},
    {".videoip", "-vb", "-vb.videoip"},
    {".videoip", "-wswan", "-wswan.videoip"},
    // Only the whole id is replaced: look-alikes keep their own names.
    {".xres", "-snesfaustx", "-snesfaustx.xres"},
    {".xres", "-pce_fast", "-pce_fast.xres"},
    // Without a selected system a "." id names nothing; without an id nothing is named.
    {".videoip", nullptr, nullptr},
    {nullptr, "-nes", nullptr},
};

TEST(OptionNames, FullNameOfEveryKindOfIdAcrossSystems) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(std::string(c.cname ? c.cname : "(null)") + " with " +
                     (c.system_id ? c.system_id : "(none)"));
        g_autofree gchar* name = full_option_name(c.cname, c.system_id);
        if (c.full_name == nullptr) {
            EXPECT_EQ(name, nullptr);
        } else {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, c.full_name);
            EXPECT_STREQ(option_key(name), c.full_name + 1);
        }
    }
}

TEST(OptionNames, SystemPrefixIsANewStringOrNothing) {
    g_autofree gchar* faust = system_prefix("-snesfaust");
    g_autofree gchar* fast = system_prefix("-pcefast");
    g_autofree gchar* snes = system_prefix("-snes");
    EXPECT_STREQ(faust, "-snes_faust");
    EXPECT_STREQ(fast, "-pce_fast");
    EXPECT_STREQ(snes, "-snes");
    EXPECT_EQ(system_prefix(nullptr), nullptr);
    EXPECT_STREQ(option_key(""), ""); // never reads before or past an empty name
}

} // namespace
