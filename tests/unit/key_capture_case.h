// One key press in a capture, and what the capture must make of it: a row of the tables of both
// emulator versions' key captures.
#pragma once

#include <gtest/gtest.h>

#include "input/bindings.h"

struct KeyCaptureCase {
    const char* what;
    unsigned key; // the GDK key value (0.9.x) or the X server's hardware keycode (1.x)
    bool shift, ctrl, alt, hotkeys;
    KeyCapture::Action action;
    const char* binding;
    const char* label;
};

inline void expect_capture(const KeyCapture& capture, const KeyCaptureCase& c) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(capture.action, c.action);
    EXPECT_EQ(capture.binding, c.binding);
    EXPECT_EQ(capture.label, c.label);
}
