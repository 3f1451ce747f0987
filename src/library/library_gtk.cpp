#include "library/library.h"

#include "shell/gui_state.h"

// Not written yet.
void open_folder(GtkWidget*, GuiState*) {}
void remove_folder(GtkWidget*, GuiState*) {}
void fill_list(GtkComboBox*, GuiState*) {}
void header_clicked(GtkTreeViewColumn*, GuiState*) {}
void on_radiomenuall_activate(GtkMenuItem*, GuiState*) {}
void on_radiomenuzip_activate(GtkMenuItem*, GuiState*) {}
void on_radiomenucue_activate(GtkMenuItem*, GuiState*) {}
void on_normalmenu_activate(GtkMenuItem*, GuiState*) {}
void on_recursivemenu_activate(GtkMenuItem*, GuiState*) {}
