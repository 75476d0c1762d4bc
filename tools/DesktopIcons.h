#pragma once
// DesktopIcons: the game's icon for desktop menus, the window icon's marsh
// light drawn at each size the hicolor icon theme lists for applications and
// written as PNG files where an installation puts them:
//   <output>/hicolor/<n>x<n>/apps/<name>.png
// Drawn at each size, not scaled from one picture, so small icons stay sharp.
#include <filesystem>
#include <string>
#include <vector>

extern const int DesktopIconSizes[6];

// False, with the reason in error, when a file cannot be written; written
// lists the files made.
bool WriteDesktopIcons(const std::filesystem::path& outputFolder, const std::string& name,
                       std::vector<std::filesystem::path>& written, std::string& error);
