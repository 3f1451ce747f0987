// Cover pictures: the collections' file names, the order of the places looked at, and what is
// found on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/covers.h"
#include "temp_dir.h"

namespace {

TEST(Covers, FileNamesAsTheCollectionsWriteThem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Super Mario Bros. (World)", "Super Mario Bros. (World)"},
        {"Tom & Jerry: The Movie?", "Tom _ Jerry_ The Movie_"},
        {"a*b/c\\d<e>f|g`h", "a_b_c_d_e_f_g_h"},
        {"Ёжик в тумане (Россия)", "Ёжик в тумане (Россия)"},
    };
    for (const auto& [name, file] : cases)
        EXPECT_EQ(thumbnail_file_name(name), file) << name;
}

TEST(Covers, CandidatesInOrder) {
    const char* system = "Nintendo - Nintendo Entertainment System";
    EXPECT_EQ(cover_candidates("/covers", system, "Tom & Jerry (USA)", "/games/tj.nes"),
              (std::vector<std::string>{
                  "/covers/Nintendo - Nintendo Entertainment System/Named_Boxarts/"
                  "Tom _ Jerry (USA).png",
                  "/covers/Nintendo_-_Nintendo_Entertainment_System/Named_Boxarts/"
                  "Tom _ Jerry (USA).png",
                  "/games/tj.png",
                  "/games/tj.jpg",
              }));
    // Not identified, or no folder: beside the game only.
    const std::vector<std::string> beside = {"/games/x.y.png", "/games/x.y.jpg"};
    EXPECT_EQ(cover_candidates("/covers", "", "", "/games/x.y.nes"), beside);
    EXPECT_EQ(cover_candidates("", system, "Name", "/games/x.y.nes"), beside);
    // A system's name cannot lead elsewhere.
    EXPECT_EQ(cover_candidates("/covers", "../etc", "Name", "/games/x.y.nes"), beside);
    EXPECT_EQ(cover_candidates("/covers", "..", "Name", "/games/x.y.nes"), beside);
    // A game that is itself a picture is not its own cover.
    EXPECT_EQ(cover_candidates("", "", "", "/games/shot.png"),
              (std::vector<std::string>{"/games/shot.jpg"}));
}

class CoverFiles : public TempDir {};

TEST_F(CoverFiles, TheFirstThatExists) {
    const std::string system = "Sega - Mega Drive - Genesis";
    const std::string game = path("games/sonic.md");
    write("games/sonic.md", "rom");
    EXPECT_EQ(find_cover(path("covers"), system, "Sonic", game), "");
    write("games/sonic.jpg", "beside");
    EXPECT_EQ(find_cover(path("covers"), system, "Sonic", game), path("games/sonic.jpg"));
    write("covers/Sega_-_Mega_Drive_-_Genesis/Named_Boxarts/Sonic.png", "repository form");
    EXPECT_EQ(find_cover(path("covers"), system, "Sonic", game),
              path("covers/Sega_-_Mega_Drive_-_Genesis/Named_Boxarts/Sonic.png"));
    write("covers/Sega - Mega Drive - Genesis/Named_Boxarts/Sonic.png", "named form");
    EXPECT_EQ(find_cover(path("covers"), system, "Sonic", game),
              path("covers/Sega - Mega Drive - Genesis/Named_Boxarts/Sonic.png"));
    // A folder of the cover's name is no cover.
    g_mkdir_with_parents(path("games/other.png").c_str(), 0700);
    EXPECT_EQ(find_cover("", "", "", path("games/other.md")), "");
}

} // namespace
