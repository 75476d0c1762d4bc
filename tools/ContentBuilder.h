#pragma once
// ContentBuilder: turns the repository's data/ folder into the game's packages.
//
// data/Packages.txt lists every package and, in order, what goes into it:
//   [Name.npk]                          starts a package
//   Entry\Path.ext = file:Some/File.ext  a text or data file copied byte for byte
//   Entry\Path.ext = gen:GeneratorName   bytes made by a generator of the table
// Blank lines and lines starting with ';' are ignored. Data paths are relative
// to data/ and may not climb out of it. Entry paths are the engine's: backslashes.
#include <filesystem>
#include <string>
#include <vector>

struct ManifestEntry {
    std::string Path;
    std::string Source;
    int Line = 0;
};

struct ManifestPackage {
    std::string Name;
    std::vector<ManifestEntry> Entries;
};

// A file added to a package beside what Packages.txt lists: a program built
// with the engine (the updater) rather than data from the repository.
struct ContentExtraEntry {
    std::string Package;
    std::string Path;
    std::filesystem::path Source;
};

// Reads "Package.npk:EntryPath=source file"; false, naming the fault, for
// anything else.
bool ParseContentExtraEntry(const std::string& text, ContentExtraEntry& entry, std::string& error);

// False, with the file, line and reason in error, for a malformed manifest.
bool ReadManifest(const std::filesystem::path& manifest, std::vector<ManifestPackage>& packages, std::string& error);
// Builds every package of dataFolder/Packages.txt into outputFolder; false with
// the reason in error at the first problem. written lists the packages' paths.
// extras go after the manifest's entries of their package, which must exist.
bool BuildContent(const std::filesystem::path& dataFolder, const std::filesystem::path& outputFolder,
                  std::vector<std::filesystem::path>& written, std::string& error,
                  const std::vector<ContentExtraEntry>& extras = {});
