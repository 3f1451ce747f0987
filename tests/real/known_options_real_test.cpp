// Options Debian's emulator lacks, restored from the preferences or captured for a control it
// does not have, never reach it: the launch runs and ends as the user ends it. The renamed
// shader reaches it under its new name.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>
#include <string>

#include "harness.h"
#include "real_helpers.h"

namespace {

using namespace real_test;

TEST(RealEmulatorOptions, OnesItLacksNeverReachItAndTheOldShaderNameTakesTheNew) {
    Sandbox box;
    box.use_emulator(real_emulator());
    std::string rom = write_test_rom(box, "test.nes");
    {
        std::string folder = Sandbox::config_dir() + "/rovena";
        g_mkdir_with_parents(folder.c_str(), 0700);
        std::ofstream(folder + "/rovena.ini")
            << "[GUI]\nTooltips=true\n[Emulator]\n-nes.overclock=2\n-wswan.rotateinput=1\n"
               "-nes.pixshader=scale2x\n-sound=0\n";
    }
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    EXPECT_FALSE(gtk_widget_get_sensitive(app.system_widget("-wswan.rotateinput")));
    EXPECT_EQ(app.changed_list(), (std::vector<std::string>{"-nes.shader", "-sound"}));
    // As a binding captured for a PC-FX pad button that no version has.
    g_hash_table_add(app.gui()->changed_options, g_strdup("-pcfx.input.port1.gamepad.rapid_i"));
    g_hash_table_insert(app.gui()->option_values, g_strdup("pcfx.input.port1.gamepad.rapid_i"),
                        g_strdup("keyboard 0x0 4"));

    launch(app, rom);
    GPid pid = emulator_child();
    ASSERT_GT(pid, 0) << app.frontend_log();
    ASSERT_TRUE(hold_key_in_window(pid, "F12")) << "no emulator window\n" << app.emulator_log();
    ASSERT_TRUE(run_until([&] { return app.gui()->executing == 0; }, 20000));

    EXPECT_EQ(app.frontend_log().find("***ОШИБКА***"), std::string::npos) << app.frontend_log();
    EXPECT_EQ(app.emulator_log().find("Unrecognized argument"), std::string::npos);
    std::string cfg = box.read_file("emu/mednafen.cfg");
    EXPECT_NE(cfg.find("\nnes.shader scale2x\n"), std::string::npos);
    EXPECT_NE(cfg.find("\nsound 0\n"), std::string::npos);
}

} // namespace
