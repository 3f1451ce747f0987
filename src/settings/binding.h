// Binding option widgets to the option tables by their builder ids.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

// Binds every option widget of one document and fills it from option_values.
void set_values(GtkBuilder* builder, GuiState* gui);
