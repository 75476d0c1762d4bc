// kiln_content: builds the game's packages from the repository's data folder.
//   kiln_content <data folder> <output folder>
// Exits 1, naming the problem, when any package cannot be built.
#include "tools/ContentBuilder.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: kiln_content <data folder> <output folder>\n");
        return 2;
    }
    std::vector<std::filesystem::path> written;
    std::string error;
    if (!BuildContent(argv[1], argv[2], written, error)) {
        fprintf(stderr, "kiln_content: %s\n", error.c_str());
        return 1;
    }
    for (const auto& path : written)
        printf("kiln_content: wrote %s\n", path.string().c_str());
    return 0;
}
