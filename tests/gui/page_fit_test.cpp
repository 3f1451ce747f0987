// Every settings page fits the main window at its default size: no page needs a horizontal
// scroll bar and no widget lies beyond the right edge of what its page shows; the window does
// not grow to fit a page. Run on the test server's screen and, by CTest, on a 1024×768 one.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

const char* const kSystems[] = {"-lynx",    "-gb",   "-gba",       "-ngp", "-nes",  "-pce",
                                "-pcefast", "-pcfx", "-gg",        "-md",  "-sms",  "-ss",
                                "-psx",     "-snes", "-snesfaust", "-vb",  "-wswan"};

std::string name_of(GtkWidget* widget) {
    const char* id =
        GTK_IS_BUILDABLE(widget) ? gtk_buildable_get_name(GTK_BUILDABLE(widget)) : nullptr;
    std::string name = id ? id : G_OBJECT_TYPE_NAME(widget);
    if (GTK_IS_LABEL(widget))
        name += " \"" + std::string(gtk_label_get_text(GTK_LABEL(widget))) + "\"";
    else if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)))
        name += " \"" + std::string(gtk_button_get_label(GTK_BUTTON(widget))) + "\"";
    return name;
}

// Every mapped widget below `top` whose right edge lies beyond `width` (in `top`'s
// coordinates), or whose requisition is wider than its allocation so that it is cut.
void collect_outside(GtkWidget* widget, GtkWidget* top, int width,
                     std::vector<std::string>* found) {
    if (!gtk_widget_get_mapped(widget))
        return;
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    int x = 0, y = 0;
    if (widget != top && gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y) &&
        x + allocation.width > width + 1)
        found->push_back(name_of(widget) + " ends at " + std::to_string(x + allocation.width) +
                         " of " + std::to_string(width));
    GtkRequisition requisition;
    gtk_widget_get_child_requisition(widget, &requisition);
    // A label or button drawn narrower than it asked for is cut off.
    if ((GTK_IS_LABEL(widget) || GTK_IS_BUTTON(widget) || GTK_IS_COMBO_BOX(widget)) &&
        requisition.width > allocation.width + 1)
        found->push_back(name_of(widget) + " asks " + std::to_string(requisition.width) + ", has " +
                         std::to_string(allocation.width));
    if (GTK_IS_CONTAINER(widget) && !GTK_IS_TREE_VIEW(widget) && !GTK_IS_COMBO_BOX(widget))
        for (GtkWidget* child : children_of(widget))
            collect_outside(child, top, width, found);
}

// The widgets of a page shown that lie beyond its right edge, a line each ("" for none).
std::string widgets_outside(GtkWidget* shown) {
    GtkAllocation area;
    gtk_widget_get_allocation(shown, &area);
    std::vector<std::string> outside;
    collect_outside(shown, shown, area.width, &outside);
    std::string all;
    for (const std::string& line : outside)
        all += "\n  " + line;
    return all;
}

class PageFit : public testing::Test {
  protected:
    void SetUp() override {
        box_.prepare_emulator_files();
        app_ = std::make_unique<App>();
        ASSERT_EQ(app_->status(), 0);
        app_->show();
        flush_events();
        GdkScreen* screen = gtk_widget_get_screen(app_->gui()->main_window);
        screen_ = std::to_string(gdk_screen_get_width(screen)) + "×" +
                  std::to_string(gdk_screen_get_height(screen));
    }
    void settle() {
        for (int i = 0; i < 3; i++) {
            flush_events();
            run_until([] { return false; }, 20);
        }
    }
    void show_tab(const char* notebook, int page) {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(app_->main_widget(notebook)), page);
        gtk_notebook_set_current_page(GTK_NOTEBOOK(app_->main_widget("notebook1")), 0);
    }
    // What the page shows, checked as a whole and widget by widget.
    void expect_fits(GtkWidget* shown, const std::string& what) {
        SCOPED_TRACE(what + " on " + screen_);
        const std::string all = widgets_outside(shown);
        EXPECT_TRUE(all.empty()) << all;
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(app_->gui()->main_window), &width, &height);
        EXPECT_EQ(width, 1000);
        EXPECT_EQ(height, 680);
    }

    Sandbox box_;
    std::unique_ptr<App> app_;
    std::string screen_;
};

TEST_F(PageFit, GlobalSections) {
    GtkNotebook* top = GTK_NOTEBOOK(app_->main_widget("notebook1"));
    gtk_notebook_set_current_page(top, 1);
    GtkNotebook* sections = GTK_NOTEBOOK(app_->gui()->global_notebook);
    for (int page = 0; page < gtk_notebook_get_n_pages(sections); page++) {
        gtk_notebook_set_current_page(sections, page);
        settle();
        GtkWidget* shown = gtk_notebook_get_nth_page(sections, page);
        if (!gtk_widget_get_visible(shown))
            continue;
        expect_fits(shown, "section " + std::to_string(page));
    }
}

TEST_F(PageFit, SystemPagesAndTheirTabs) {
    GtkNotebook* top = GTK_NOTEBOOK(app_->main_widget("notebook1"));
    gtk_notebook_set_current_page(top, 2);
    GtkNotebook* tabs = GTK_NOTEBOOK(app_->gui()->system_notebook);
    GtkWidget* viewport = app_->main_widget("viewport_system");
    GtkAdjustment* across = gtk_scrolled_window_get_hadjustment(
        GTK_SCROLLED_WINDOW(app_->main_widget("scrolledwindow_system")));
    for (const char* id : kSystems) {
        ASSERT_TRUE(select_system(*app_, id));
        for (int page = 0; page < gtk_notebook_get_n_pages(tabs); page++) {
            if (!gtk_widget_get_visible(gtk_notebook_get_nth_page(tabs, page)))
                continue;
            gtk_notebook_set_current_page(tabs, page);
            settle();
            const std::string what = std::string(id) + " tab " + std::to_string(page);
            // No horizontal scrolling needed: what the page asks fits what the view shows.
            EXPECT_LE(gtk_adjustment_get_upper(across), gtk_adjustment_get_page_size(across) + 1)
                << what << " on " << screen_;
            expect_fits(viewport, what);
        }
    }
}

// A window restored smaller than the pages grows to what they need, never cuts them: every
// global section still shows whole, and system pages scroll.
TEST(PageFitRestored, AWindowSmallerThanThePagesStillShowsThemWhole) {
    Sandbox box;
    box.prepare_emulator_files();
    std::string folder = Sandbox::config_dir() + "/rovena";
    g_mkdir_with_parents(folder.c_str(), 0700);
    ASSERT_TRUE(g_file_set_contents((folder + "/rovena.ini").c_str(),
                                    "[GUI]\nRememberSize=true\nWidth=420\nHeight=300\n", -1,
                                    nullptr));
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    gtk_notebook_set_current_page(GTK_NOTEBOOK(app.main_widget("notebook1")), 1);
    GtkNotebook* sections = GTK_NOTEBOOK(app.gui()->global_notebook);
    for (int page = 0; page < gtk_notebook_get_n_pages(sections); page++) {
        gtk_notebook_set_current_page(sections, page);
        for (int i = 0; i < 3; i++) {
            flush_events();
            run_until([] { return false; }, 20);
        }
        GtkWidget* shown = gtk_notebook_get_nth_page(sections, page);
        const std::string all = widgets_outside(shown);
        EXPECT_TRUE(all.empty()) << "section " << page << ":" << all;
        int width = 0;
        gtk_window_get_size(GTK_WINDOW(app.gui()->main_window), &width, nullptr);
        EXPECT_LE(width, 1000); // no wider than the default window: the pages fit that
    }
}

// The longest system name is either shown whole or ellipsized with the whole name as tooltip.
TEST_F(PageFit, TheSystemsListShowsEveryNameOrItsTooltip) {
    GtkTreeView* systems = GTK_TREE_VIEW(app_->gui()->system_view);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(app_->main_widget("notebook1")), 2);
    settle();
    GtkTreeViewColumn* column = gtk_tree_view_get_column(systems, 0);
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    ASSERT_NE(cells, nullptr);
    GtkCellRenderer* text = GTK_CELL_RENDERER(cells->data);
    g_list_free(cells);
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    g_object_get(text, "ellipsize", &ellipsize, nullptr);
    const char kLongest[] = "Super Nintendo Entertainment System/Super Famicom (Faust)";
    PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(systems), kLongest);
    int needed = 0;
    pango_layout_get_pixel_size(layout, &needed, nullptr);
    g_object_unref(layout);
    GtkAllocation area;
    gtk_widget_get_allocation(GTK_WIDGET(systems), &area);
    // The names take the list's whole width, not just their ellipsis.
    int start = 0, width = 0;
    ASSERT_TRUE(gtk_tree_view_column_cell_get_position(column, text, &start, &width));
    EXPECT_GE(width, area.width - 16);
    if (needed + 8 > area.width) {
        EXPECT_NE(ellipsize, PANGO_ELLIPSIZE_NONE);
        EXPECT_EQ(gtk_tree_view_get_tooltip_column(systems), 0);
    }
}

} // namespace
