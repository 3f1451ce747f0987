// Value texts of options as widgets show and write them. Numbers always use ".", whatever the
// locale: the emulator reads its options that way.
#pragma once

#include <glib.h>

// A toggle is active exactly when its value text is "1"; an absent value means inactive.
bool toggle_active(const char* value);

// "1" or "0" (static text).
const char* toggle_value_text(bool active);

// The value text of a spin button or scale: with `digits` greater than 0, the value with that
// many decimals ("%.*f"); otherwise the value truncated toward zero as an integer ("%i").
// New string.
gchar* number_value_text(double value, int digits);

// The number a spin button or scale shows for a value text: its leading decimal number; an
// absent value, a text that is no number, and infinities or NaN all count as 0.
double number_from_value_text(const char* value);
