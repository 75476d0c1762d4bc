// kiln_content: builds the game's packages from the repository's data folder,
// or the desktop's icons of an installation.
//   kiln_content <data folder> <output folder>
//   kiln_content --icons <icon name> <output folder>
// Exits 1, naming the problem, when any file cannot be built.
#include "tools/ContentBuilder.h"
#include "tools/DesktopIcons.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool icons = argc == 4 && strcmp(argv[1], "--icons") == 0;
    if (argc != 3 && !icons) {
        fprintf(stderr, "usage: kiln_content <data folder> <output folder>\n"
                        "       kiln_content --icons <icon name> <output folder>\n");
        return 2;
    }
    std::vector<std::filesystem::path> written;
    std::string error;
    const bool built = icons ? WriteDesktopIcons(argv[3], argv[2], written, error)
                             : BuildContent(argv[1], argv[2], written, error);
    if (!built) {
        fprintf(stderr, "kiln_content: %s\n", error.c_str());
        return 1;
    }
    for (const auto& path : written)
        printf("kiln_content: wrote %s\n", path.string().c_str());
    return 0;
}
