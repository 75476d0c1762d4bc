/*
 * Packs a data folder into packages: BuildContent has ReadManifest parse Packages.txt, checks the
 * extra entries against the package names, then fills and writes one NpkWriter per package.
 * EntryBytes fetches the content of a manifest entry from a file or a generator, and AddExtras
 * appends the added files. A failure at any step ends the build, with the package name and
 * manifest line put in front of an entry's reason. Packages finished before that stay on disk and
 * in the written list.
 */
#include "tools/ContentBuilder.h"

#include "tools/ContentGenerators.h"
#include "tools/NpkWriter.h"

#include <fstream>
#include <iterator>

namespace {

std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A missing path or a folder gives false before anything is opened. An empty file is a success
// with no bytes.
bool ReadBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code))
        return false;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Judges the path by its parts without touching the disk, so "a/../b" is refused although it would
// end up inside.
bool StaysInside(const std::filesystem::path& relative)
{
    if (relative.empty() || relative.is_absolute())
        return false;
    for (const auto& part : relative)
        if (part == "..")
            return false;
    return true;
}

bool EntryBytes(const std::filesystem::path& dataFolder, const ManifestEntry& entry, std::vector<uint8_t>& bytes,
                std::string& error)
{
    if (StartsWith(entry.Source, "file:")) {
        std::filesystem::path relative(entry.Source.substr(5));
        if (StaysInside(relative) && ReadBytes(dataFolder / relative, bytes))
            return true;
        error = "cannot read data file \"" + relative.string() + "\"";
        return false;
    }
    if (StartsWith(entry.Source, "gen:"))
        return RunContentGenerator(entry.Source.substr(4), bytes, error);
    error = "source \"" + entry.Source + "\" is neither file: nor gen:";
    return false;
}

bool AddExtras(const ManifestPackage& package, const std::vector<ContentExtraEntry>& extras, NpkWriter& writer,
               std::string& error)
{
    for (const ContentExtraEntry& extra : extras) {
        if (extra.Package != package.Name)
            continue;
        std::vector<uint8_t> bytes;
        // ReadBytes gives no reason of its own, so its message is set beforehand; AddFile gets the
        // same string for its reason.
        std::string reason = "cannot read \"" + extra.Source.string() + "\"";
        if (!ReadBytes(extra.Source, bytes) || !writer.AddFile(extra.Path, std::move(bytes), reason)) {
            error = package.Name + " (added entry " + extra.Path + "): " + reason;
            return false;
        }
    }
    return true;
}

bool NamesAPackage(const std::vector<ManifestPackage>& packages, const ContentExtraEntry& extra)
{
    for (const ManifestPackage& package : packages)
        if (package.Name == extra.Package)
            return true;
    return false;
}

} // namespace

bool ParseContentExtraEntry(const std::string& text, ContentExtraEntry& entry, std::string& error)
{
    const size_t colon = text.find(':');
    // The search starts at the colon, so an equals sign in the package name is not taken for the
    // separator. Later colons and equals signs belong to the source path.
    const size_t equals = colon == std::string::npos ? std::string::npos : text.find('=', colon);
    // A missing colon also leaves equals at npos, so one test covers both; the others refuse an
    // empty package, path or source. "a:b=c" has its colon at 1 and equals at 3, giving "a", "b"
    // and "c".
    if (colon == 0 || equals == std::string::npos || equals == colon + 1 || equals + 1 == text.size()) {
        error = "expected Package.npk:EntryPath=file, not \"" + text + "\"";
        return false;
    }
    entry.Package = text.substr(0, colon);
    entry.Path = text.substr(colon + 1, equals - colon - 1);
    entry.Source = text.substr(equals + 1);
    return true;
}

bool ReadManifest(const std::filesystem::path& manifest, std::vector<ManifestPackage>& packages, std::string& error)
{
    // After a failure the list holds what was read before the faulty line, so callers must go by
    // the return value.
    packages.clear();
    std::ifstream in(manifest, std::ios::binary);
    if (!in) {
        error = "cannot open " + manifest.string();
        return false;
    }
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
        // The file is read in binary mode, so lines ending in CR LF still carry the CR; trimming
        // removes it.
        std::string text = Trim(raw);
        std::string where = manifest.string() + ":" + std::to_string(line) + ": ";
        if (text.empty() || text[0] == ';')
            continue;
        if (text[0] == '[') {
            // The length test refuses "[]", which has brackets but no name. Blanks inside the
            // brackets would stay part of the name.
            if (text.back() != ']' || text.size() < 3) {
                error = where + "malformed package header";
                return false;
            }
            packages.push_back({text.substr(1, text.size() - 2), {}});
            continue;
        }
        size_t equals = text.find('=');
        if (equals == std::string::npos || packages.empty()) {
            error = where + (packages.empty() ? "entry before any [package]" : "expected \"entry = source\"");
            return false;
        }
        // The first equals sign splits the line, so a source may contain more of them. An empty
        // source gets through here and is refused later by EntryBytes.
        packages.back().Entries.push_back({Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)), line});
    }
    return true;
}

bool BuildContent(const std::filesystem::path& dataFolder, const std::filesystem::path& outputFolder,
                  std::vector<std::filesystem::path>& written, std::string& error,
                  const std::vector<ContentExtraEntry>& extras)
{
    written.clear();
    std::vector<ManifestPackage> packages;
    if (!ReadManifest(dataFolder / "Packages.txt", packages, error))
        return false;
    // Checked before anything is written, because AddExtras silently skips entries for other
    // packages: a mistyped package name would otherwise just drop the file.
    for (const ContentExtraEntry& extra : extras) {
        if (!NamesAPackage(packages, extra)) {
            error = "added entry " + extra.Path + ": Packages.txt has no package " + extra.Package;
            return false;
        }
    }
    std::error_code code;
    std::filesystem::create_directories(outputFolder, code);
    for (const ManifestPackage& package : packages) {
        NpkWriter writer;
        for (const ManifestEntry& entry : package.Entries) {
            std::vector<uint8_t> bytes;
            std::string reason;
            if (!EntryBytes(dataFolder, entry, bytes, reason) || !writer.AddFile(entry.Path, std::move(bytes), reason)) {
                error = package.Name + " (Packages.txt line " + std::to_string(entry.Line) + "): " + reason;
                return false;
            }
        }
        if (!AddExtras(package, extras, writer, error))
            return false;
        std::filesystem::path target = outputFolder / package.Name;
        if (!writer.WriteTo(target, error))
            return false;
        written.push_back(target);
    }
    return true;
}
