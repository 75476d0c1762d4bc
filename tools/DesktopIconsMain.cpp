// kiln_icons: the content tool's front end for an installation's icons.
//   kiln_icons <icon name> <output folder>
// A program of its own so that drawing the icons never rebuilds the packages.
// Exits 1, naming the problem, when a file cannot be written.
#include "tools/DesktopIcons.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: kiln_icons <icon name> <output folder>\n");
        return 2;
    }
    std::vector<std::filesystem::path> written;
    std::string error;
    if (!WriteDesktopIcons(argv[2], argv[1], written, error)) {
        fprintf(stderr, "kiln_icons: %s\n", error.c_str());
        return 1;
    }
    for (const auto& path : written)
        printf("kiln_icons: wrote %s\n", path.string().c_str());
    return 0;
}
