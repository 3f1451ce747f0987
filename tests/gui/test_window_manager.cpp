/*
 * Answers a client's request to be iconified by unmapping its window. While the object lives, its
 * event filter passes matching client messages to iconify(), which calls XUnmapWindow through a
 * pointer looked up at run time. The constructor needs GDK's display to be open already, and the
 * destructor takes back the filter and the root window's event mask.
 */
#include "test_window_manager.h"

#include <gdk/gdkx.h>
#include <gmodule.h>

namespace {

using UnmapWindow = int (*)(Display*, Window);
constexpr long kIconicState = 3;

GdkFilterReturn on_root_event(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    XEvent* event = static_cast<XEvent*>(xevent);
    if (event->type == ClientMessage &&
        event->xclient.message_type == gdk_x11_get_xatom_by_name("WM_CHANGE_STATE") &&
        event->xclient.data.l[0] == kIconicState)
        static_cast<TestWindowManager*>(self)->iconify(event->xclient.window);
    // Only watches: GDK still handles the event itself.
    return GDK_FILTER_CONTINUE;
}

} // namespace

TestWindowManager::TestWindowManager() {
    // The X library is in the process already, through GDK; the test links only GTK.
    GModule* self = g_module_open(nullptr, G_MODULE_BIND_LAZY);
    if (self == nullptr || !g_module_symbol(self, "XUnmapWindow", &unmap_))
        unmap_ = nullptr;
    // Releases the handle only; the X library stays loaded for GDK, so unmap_ stays valid.
    if (self != nullptr)
        g_module_close(self);
    GdkWindow* root = gdk_get_default_root_window();
    old_events_ = gdk_window_get_events(root);
    gdk_window_set_events(root, GdkEventMask(old_events_ | GDK_SUBSTRUCTURE_MASK));
    // The request names the client's window, not the root: watch every event.
    gdk_window_add_filter(nullptr, on_root_event, this);
}

TestWindowManager::~TestWindowManager() {
    GdkWindow* root = gdk_get_default_root_window();
    gdk_window_remove_filter(nullptr, on_root_event, this);
    gdk_window_set_events(root, GdkEventMask(old_events_));
}

void TestWindowManager::iconify(unsigned long xwindow) {
    // Counted even when the symbol was not found and nothing can be unmapped.
    ++requests_;
    if (unmap_ == nullptr)
        return;
    reinterpret_cast<UnmapWindow>(unmap_)(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()),
                                          Window(xwindow));
    gdk_flush();
}
