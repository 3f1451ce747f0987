// Settings pages that fit the window at its default size.
#pragma once

#include <gtk/gtk.h>

// Makes every caption of the document (labels, and the captions of buttons) that is wider
// than a page can show wrap into lines of that width. Idempotent.
void fit_captions(GtkBuilder* builder);
// The same for the objects of the list (a part of a document built later).
void fit_captions_of(GSList* objects);
// The same for every caption inside `root`, in whatever document.
void fit_captions_within(GtkWidget* root);
