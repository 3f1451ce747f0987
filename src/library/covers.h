// Where a game's cover picture is: in a thumbnails folder laid out as the libretro-thumbnails
// collections are, else beside the game.
#pragma once

#include <string>
#include <vector>

// The game's name as the collections name its picture: each of &*/:`<>?\| becomes "_".
std::string thumbnail_file_name(const std::string& game_name);

// The paths a cover may have, in the order they are tried:
// <folder>/<system>/Named_Boxarts/<name>.png with the system's name as it stands and with "_"
// for each space (the collections' repository names), then <game without extension>.png and
// .jpg beside the game. The folder part is left out without a folder, a system or a name.
std::vector<std::string> cover_candidates(const std::string& covers_folder,
                                          const std::string& system_name,
                                          const std::string& game_name,
                                          const std::string& game_path);

// The first candidate that is a regular file, or "" when there is none.
std::string find_cover(const std::string& covers_folder, const std::string& system_name,
                       const std::string& game_name, const std::string& game_path);
