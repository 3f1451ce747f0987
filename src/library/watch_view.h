// The listed folder, watched for files added, removed or renamed (GFileMonitor: inotify on
// Linux). In recursive mode every folder that holds listed games is watched too, up to
// folder_watch_limit() folders; beyond it the status bar says that changes show after F5.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct GuiState;

// Watches the folder the list shows, after each fill.
void watch_listed_folder(GuiState* gui);
// Watches the folders of files just added to the list (recursive mode), within the bound.
void watch_new_folders(GuiState* gui, const std::vector<std::string>& files);
// No more watching until the next fill (a walk or the removal of the folder).
void stop_folder_watch(GuiState* gui);
void release_folder_watch(GuiState* gui);
// Folders watched now; true when more would have been watched than the bound allows.
size_t watched_folders(GuiState* gui);
bool folder_watch_over_limit(GuiState* gui);
