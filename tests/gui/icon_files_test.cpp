// The icon files the package installs in the icon theme show the window's own icon: the 48
// pixel file has the window icon's pixels, the large one the same picture scaled up.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "harness.h"

namespace {

struct Pixels {
    GdkPixbuf* pixbuf;
    int size() const { return gdk_pixbuf_get_width(pixbuf); }
    // r, g, b, a packed; transparent pixels are all the same whatever their colour.
    guint32 at(int x, int y) const {
        const guchar* p =
            gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) + x * 4;
        if (p[3] == 0)
            return 0;
        return guint32(p[0]) << 24 | guint32(p[1]) << 16 | guint32(p[2]) << 8 | p[3];
    }
};

GdkPixbuf* load_icon_file(int size) {
    std::string path = std::string(ICON_DIR) + "/" + std::to_string(size) + "x" +
                       std::to_string(size) + "/rovena.png";
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    EXPECT_EQ(error, nullptr) << path << ": " << (error ? error->message : "");
    g_clear_error(&error);
    return pixbuf;
}

TEST(IconFiles, ShowTheWindowsIcon) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    Pixels window{gtk_window_get_icon(GTK_WINDOW(app.gui()->main_window))};
    ASSERT_NE(window.pixbuf, nullptr);
    const int n = window.size();

    GdkPixbuf* small_file = load_icon_file(48);
    ASSERT_NE(small_file, nullptr);
    Pixels small{small_file};
    ASSERT_EQ(small.size(), n);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(small_file));
    int differing = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            differing += small.at(x, y) != window.at(x, y);
    EXPECT_EQ(differing, 0);

    // Inside every patch of one colour, the large icon has that colour; only edges may blend.
    GdkPixbuf* large_file = load_icon_file(256);
    ASSERT_NE(large_file, nullptr);
    Pixels large{large_file};
    ASSERT_EQ(large.size(), 256);
    int checked = 0, wrong = 0;
    for (int y = 1; y + 1 < n; ++y)
        for (int x = 1; x + 1 < n; ++x) {
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    uniform = uniform && window.at(x + dx, y + dy) == window.at(x, y);
            if (!uniform)
                continue;
            ++checked;
            int lx = int((x + 0.5) * 256 / n), ly = int((y + 0.5) * 256 / n);
            wrong += large.at(lx, ly) != window.at(x, y);
        }
    EXPECT_GT(checked, n * n / 2);
    EXPECT_EQ(wrong, 0);
    g_object_unref(small_file);
    g_object_unref(large_file);
}

} // namespace
