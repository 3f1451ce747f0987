/*
 * Lists the places where a game's cover may be and returns the first that holds a file. find_cover
 * takes the paths in the order cover_candidates gives them, so that order alone decides which
 * place wins. Only find_cover asks what a path is; the other two functions work on text and keep
 * no state.
 */
#include "library/covers.h"

#include <glib.h>

#include <cstring>

#include "platform/bounded_file.h"

std::string thumbnail_file_name(const std::string& game_name) {
    std::string name = game_name;
    // strchr also matches the NUL that ends its set, so without the first test a '\0' in the name
    // would become "_" too.
    for (char& c : name)
        if (c != '\0' && strchr("&*/:`<>?\\|", c) != nullptr)
            c = '_';
    return name;
}

std::vector<std::string> cover_candidates(const std::string& covers_folder,
                                          const std::string& system_name,
                                          const std::string& game_name,
                                          const std::string& game_path) {
    std::vector<std::string> candidates;
    if (!covers_folder.empty() && !system_name.empty() && !game_name.empty()) {
        const std::string file = thumbnail_file_name(game_name) + ".png";
        std::string underscored = system_name;
        for (char& c : underscored)
            if (c == ' ')
                c = '_';
        // A system's name holding "/" or ".." must not lead out of the folder.
        for (const std::string& system : {system_name, underscored}) {
            if (system.find('/') != std::string::npos || system == "." || system == "..")
                continue;
            g_autofree gchar* path = g_build_filename(covers_folder.c_str(), system.c_str(),
                                                      "Named_Boxarts", file.c_str(), nullptr);
            // A system's name without spaces gives the same path twice, and the second is dropped
            // here: "NES" gives one path, "Game Boy" two.
            if (candidates.empty() || candidates.back() != path)
                candidates.push_back(path);
        }
    }
    if (!game_path.empty()) {
        g_autofree gchar* dir = g_path_get_dirname(game_path.c_str());
        g_autofree gchar* name = g_path_get_basename(game_path.c_str());
        const char* dot = strrchr(name, '.');
        // The last dot counts: "a.b.nes" gives "a.b". A name whose only dot comes first, such as
        // ".nes", is kept whole, as its base would be empty.
        const std::string base = dot != nullptr && dot != name
                                     ? std::string(static_cast<const char*>(name), dot)
                                     : std::string(name);
        for (const char* extension : {".png", ".jpg"}) {
            g_autofree gchar* path = g_build_filename(dir, (base + extension).c_str(), nullptr);
            // Keeps a game path such as "/g/a.png" from being listed as its own cover.
            if (path != game_path)
                candidates.push_back(path);
        }
    }
    return candidates;
}

std::string find_cover(const std::string& covers_folder, const std::string& system_name,
                       const std::string& game_name, const std::string& game_path) {
    for (const std::string& path :
         cover_candidates(covers_folder, system_name, game_name, game_path))
        if (path_kind(path.c_str()) == PathKind::file)
            return path;
    return "";
}
