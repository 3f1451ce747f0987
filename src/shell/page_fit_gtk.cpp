#include "shell/page_fit.h"

namespace {

// The widest a caption may be before it wraps: with the systems list beside it, the narrowest
// page of the window at its default size still shows such a caption whole.
constexpr int kCaptionWidth = 400;

// Set on a caption once measured: walks over a page measure each caption once in its life.
const char kFittedKey[] = "rovena-caption-fitted";

void fit_caption(GtkLabel* label) {
    if (gtk_label_get_line_wrap(label) || g_object_get_data(G_OBJECT(label), kFittedKey))
        return;
    g_object_set_data(G_OBJECT(label), kFittedKey, GINT_TO_POINTER(1));
    GtkRequisition natural;
    gtk_widget_size_request(GTK_WIDGET(label), &natural);
    if (natural.width <= kCaptionWidth)
        return;
    gtk_label_set_line_wrap(label, TRUE);
    gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
    // A wrapping label of GTK 2 wraps at its width request.
    gtk_widget_set_size_request(GTK_WIDGET(label), kCaptionWidth, -1);
}

} // namespace

void fit_captions(GtkBuilder* builder) {
    GSList* objects = gtk_builder_get_objects(builder);
    fit_captions_of(objects);
    g_slist_free(objects);
}

void fit_captions_within(GtkWidget* root) {
    if (GTK_IS_LABEL(root))
        fit_caption(GTK_LABEL(root));
    if (GTK_IS_CONTAINER(root))
        gtk_container_forall(
            GTK_CONTAINER(root), [](GtkWidget* child, gpointer) { fit_captions_within(child); },
            nullptr);
}

void fit_captions_of(GSList* objects) {
    for (GSList* item = objects; item != nullptr; item = item->next) {
        GtkWidget* label = nullptr;
        if (GTK_IS_LABEL(item->data))
            label = GTK_WIDGET(item->data);
        else if (GTK_IS_BUTTON(item->data) && GTK_IS_LABEL(gtk_bin_get_child(GTK_BIN(item->data))))
            label = gtk_bin_get_child(GTK_BIN(item->data)); // a check button's own caption
        if (label != nullptr)
            fit_caption(GTK_LABEL(label));
    }
}
