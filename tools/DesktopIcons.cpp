/*
 * Draws the icon once per listed size and writes each picture as a PNG into its own size folder.
 * WriteDesktopIcons stops at the first file that fails, leaving the earlier ones on disk and in
 * the written list.
 */
#include "tools/DesktopIcons.h"

#include "core/window/KWindowIcon.h"
#include "tools/PngWriter.h"

#include <fstream>
#include <system_error>

const int DesktopIconSizes[6] = {16, 32, 48, 64, 128, 256};

namespace {

ContentImage DrawIcon(int side)
{
    ContentImage image(side, side);
    image.Pixels = KMakeWindowIcon(side);
    return image;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    std::error_code code;
    // The error code is not examined here: if the folder is missing, opening the file fails and
    // the stream check after close reports it. Checking after close also catches data that fails
    // to flush.
    std::filesystem::create_directories(path.parent_path(), code);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace

bool WriteDesktopIcons(const std::filesystem::path& outputFolder, const std::string& name,
                       std::vector<std::filesystem::path>& written, std::string& error)
{
    for (int side : DesktopIconSizes) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const std::filesystem::path path = outputFolder / "hicolor" / size / "apps" / (name + ".png");
        if (!WriteFile(path, WritePng(DrawIcon(side)), error))
            return false;
        written.push_back(path);
    }
    return true;
}
