// Settings pages that fit the window at its default size.
#pragma once

#include <gtk/gtk.h>

// Makes every caption of the document (labels, and the captions of buttons) that is wider
// than a page can show wrap into lines of that width. Idempotent.
void fit_captions(GtkBuilder* builder);
// The same for the captions of the document inside `page` only (the settings pages: measuring
// every caption of menus and lists as well is a cost at each start).
void fit_captions_in(GtkBuilder* builder, GtkWidget* page);
// The same for the objects of the list (a part of a document built later).
void fit_captions_of(GSList* objects);
