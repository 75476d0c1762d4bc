// Loading a KTexture from a content file.
//
// Both readers describe a file in memory and check it whole before anything
// is created, so a damaged or hostile file gives an empty texture and a
// console line with the reader's reason; the GPU texture never gets more
// levels than the file holds (a header's mip count beyond the levels present
// is the reader's to clip), and its data never come from outside the file.
#include "render/resources/KTexture.h"

#include "console/KConsole.h"
#include "content/KStreamMgr.h"
#include "render/formats/KBitmap.h"
#include "render/formats/KDdsReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct KFileBytes {
    std::unique_ptr<char[]> Buffer;
    int64_t Size = -1;

    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(Buffer.get()); }
};

bool ReadContentFile(const char* file, KFileBytes& bytes)
{
    return KStreamMgr::Instance().ReadFile(file, KStreamMgr::AnySource, bytes.Buffer, bytes.Size) &&
           bytes.Buffer && bytes.Size >= 0;
}

void ReportFailure(const char* file, const std::string& reason)
{
    KConsole::Print("Texture \"%s\" not loaded: %s", file, reason.c_str());
}

// The header decides whether the rest is worth reading: a hostile size is
// refused before hundreds of megabytes are read for nothing.
bool DdsHeaderAllowsReading(const char* file)
{
    std::unique_ptr<KPlatformFile> handle;
    if (KStreamMgr::Instance().OpenFile(file, handle) != 0 || !handle) {
        ReportFailure(file, "the file cannot be read");
        return false;
    }
    uint8_t head[KDdsHeaderBytes] = {};
    const size_t headSize = size_t(std::min<uint64_t>(handle->Size(), sizeof(head)));
    std::string error;
    if (!handle->ReadAt(0, head, headSize) || !KCheckDdsHeader(head, headSize, handle->Size(), error)) {
        ReportFailure(file, error.empty() ? "the file cannot be read" : error);
        return false;
    }
    return true;
}

// Uncompressed DDS pictures load without alpha (alpha reads 1), so 32-bit
// pixels go up as they are with their fourth byte ignored, and 24-bit pixels
// are widened to the same four-byte layout.
KGpuTextureFormat GpuFormatOf(KDdsFormat format)
{
    switch (format) {
    case KDdsFormat::Dxt1: return KGpuTextureFormat::Dxt1;
    case KDdsFormat::Dxt3: return KGpuTextureFormat::Dxt3;
    case KDdsFormat::Dxt5: return KGpuTextureFormat::Dxt5;
    case KDdsFormat::Rgb24:
    case KDdsFormat::Rgb32: break;
    }
    return KGpuTextureFormat::Bgrx8;
}

void WidenRgb24(const uint8_t* pixels, size_t pixelCount, std::vector<uint8_t>& texels)
{
    texels.resize(pixelCount * 4);
    for (size_t i = 0; i < pixelCount; ++i) {
        texels[i * 4 + 0] = pixels[i * 3 + 0];
        texels[i * 4 + 1] = pixels[i * 3 + 1];
        texels[i * 4 + 2] = pixels[i * 3 + 2];
        texels[i * 4 + 3] = 0xFF;
    }
}

// Faces in file order, each with its levels largest first: the order the
// device takes them in. Widened copies live in storage while they are uploaded.
void CollectDdsLevels(const KDdsImage& image, const uint8_t* data, std::vector<KGpuTextureLevel>& levels,
                      std::vector<std::vector<uint8_t>>& storage)
{
    for (const KDdsFace& face : image.Faces) {
        for (const KDdsLevel& range : face.Levels) {
            KGpuTextureLevel level;
            level.Width = range.Width;
            level.Height = range.Height;
            level.Data = data + range.Offset;
            level.Size = range.Size;
            if (image.Format == KDdsFormat::Rgb24) {
                storage.emplace_back();
                WidenRgb24(data + range.Offset, range.Size / 3, storage.back());
                level.Data = storage.back().data();
                level.Size = storage.back().size();
            }
            levels.push_back(level);
        }
    }
}

bool LoadDds(KTexture& texture, const char* file, const KFileBytes& bytes)
{
    KDdsImage image;
    std::string error;
    if (!KReadDds(bytes.Data(), size_t(bytes.Size), image, error)) {
        ReportFailure(file, error);
        return false;
    }
    std::vector<KGpuTextureLevel> levels;
    std::vector<std::vector<uint8_t>> storage;
    storage.reserve(image.Faces.size() * size_t(image.LevelCount));
    CollectDdsLevels(image, bytes.Data(), levels, storage);
    if (!texture.CreateFromLevels(GpuFormatOf(image.Format), image.Width, image.Height, image.Cube, levels.data(),
                                  image.LevelCount, false)) {
        ReportFailure(file, "the device cannot create a texture of that size and format");
        return false;
    }
    return true;
}

// A bitmap becomes an A8R8G8B8 texture of one level, written from the top
// row down with the bitmap's own pixel values (3-byte pixels read alpha 255).
bool LoadBmp(KTexture& texture, const char* file, const KFileBytes& bytes)
{
    KBitmap bitmap;
    std::string error;
    if (!bitmap.Load(bytes.Data(), size_t(bytes.Size), error)) {
        ReportFailure(file, error);
        return false;
    }
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    std::vector<uint8_t> texels(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = bitmap.GetPixel(x, y);
            uint8_t* texel = &texels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            texel[0] = uint8_t(pixel);
            texel[1] = uint8_t(pixel >> 8);
            texel[2] = uint8_t(pixel >> 16);
            texel[3] = uint8_t(pixel >> 24);
        }
    }
    KGpuTextureLevel level{texels.data(), texels.size(), width, height};
    if (!texture.CreateFromLevels(KGpuTextureFormat::Bgra8, width, height, false, &level, 1, false)) {
        ReportFailure(file, "the device cannot create a texture of that size");
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<KTexture> KTexture::Load(KNameId name, const char* file)
{
    auto texture = std::make_unique<KTexture>(name);
    const size_t length = file ? strlen(file) : 0;
    if (length < 4)
        return texture;
    const char* extension = file + length - 4;
    const bool dds = strcmp(extension, ".dds") == 0;
    const bool bmp = strcmp(extension, ".bmp") == 0;
    if (!dds && !bmp)
        return texture;
    if (dds && !DdsHeaderAllowsReading(file))
        return texture;
    KFileBytes bytes;
    if (!ReadContentFile(file, bytes)) {
        ReportFailure(file, "the file cannot be read");
        return texture;
    }
    if (dds)
        LoadDds(*texture, file, bytes);
    else
        LoadBmp(*texture, file, bytes);
    return texture;
}
