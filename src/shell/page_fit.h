// Settings pages that fit the window at its default size.
#pragma once

#include <gtk/gtk.h>

// Makes every caption of the document (labels, and the captions of buttons) that is wider
// than a page can show wrap into lines of that width. Idempotent.
void fit_captions(GtkBuilder* builder);
