// kiln_content: builds the game's packages from the repository's data folder.
//   kiln_content <data folder> <output folder> [--add Package.npk:EntryPath=file]...
// --add puts a file built elsewhere (the updater) into a package as an entry.
// Exits 1, naming the problem, when any package cannot be built.
#include "tools/ContentBuilder.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage = "usage: kiln_content <data folder> <output folder> [--add Package.npk:EntryPath=file]...\n";

bool ReadExtras(int argc, char** argv, std::vector<ContentExtraEntry>& extras)
{
    for (int i = 3; i < argc; i += 2) {
        ContentExtraEntry entry;
        std::string error;
        if (strcmp(argv[i], "--add") != 0 || i + 1 >= argc) {
            fprintf(stderr, "%s", kUsage);
            return false;
        }
        if (!ParseContentExtraEntry(argv[i + 1], entry, error)) {
            fprintf(stderr, "kiln_content: %s\n", error.c_str());
            return false;
        }
        extras.push_back(std::move(entry));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<ContentExtraEntry> extras;
    if (argc < 3) {
        fprintf(stderr, "%s", kUsage);
        return 2;
    }
    if (!ReadExtras(argc, argv, extras))
        return 2;
    std::vector<std::filesystem::path> written;
    std::string error;
    if (!BuildContent(argv[1], argv[2], written, error, extras)) {
        fprintf(stderr, "kiln_content: %s\n", error.c_str());
        return 1;
    }
    for (const auto& path : written)
        printf("kiln_content: wrote %s\n", path.string().c_str());
    return 0;
}
