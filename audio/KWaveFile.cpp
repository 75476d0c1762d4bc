#include "audio/KWaveFile.h"

#include "base/KByteReader.h"

#include <cstring>

namespace {

// Where the fields the reader needs lie in the file.
struct KWaveLayout {
    size_t FormatAt = 20;   // the fmt chunk's body: format tag, channels, rate, ...
    size_t DataSizeAt = 40; // the data chunk's size field
    size_t DataAt = 44;     // the first sample byte
};

bool IdAt(const uint8_t* bytes, size_t at, const char* id) { return memcmp(bytes + at, id, 4) == 0; }

uint32_t U32At(const uint8_t* bytes, size_t at)
{
    KByteReader reader(bytes + at, 4);
    return reader.U32();
}

// Walks the RIFF chunks from the first after "WAVE" (each an id, a size and
// a body padded to an even length) to the data chunk. True, with the layout,
// only when a format chunk of the canonical length or more comes before it.
bool WalkChunks(const uint8_t* bytes, size_t size, KWaveLayout& layout)
{
    size_t formatAt = 0;
    for (uint64_t at = 12; at + 8 <= size;) {
        const uint32_t chunkBytes = U32At(bytes, size_t(at) + 4);
        if (IdAt(bytes, size_t(at), "fmt ") && chunkBytes >= 16 && at + 8 + 16 <= size)
            formatAt = size_t(at) + 8;
        if (IdAt(bytes, size_t(at), "data")) {
            if (formatAt == 0)
                return false;
            layout.FormatAt = formatAt;
            layout.DataSizeAt = size_t(at) + 4;
            layout.DataAt = size_t(at) + 8;
            return true;
        }
        at += 8 + uint64_t(chunkBytes) + (chunkBytes & 1u);
    }
    return false;
}

} // namespace

bool KWaveFile::Parse(const uint8_t* bytes, size_t size, std::string& error)
{
    if (size < HeaderBytes) {
        error = "shorter than its 44-byte header";
        return false;
    }
    KWaveLayout layout;
    // The canonical header is the fast path; a file whose data chunk is not
    // where it says is walked, and read as canonical when the walk fails.
    if (!IdAt(bytes, 36, "data") && IdAt(bytes, 0, "RIFF") && IdAt(bytes, 8, "WAVE"))
        WalkChunks(bytes, size, layout);
    KByteReader reader(bytes + layout.FormatAt, 16);
    reader.U16(); // format tag: the data is taken as PCM whatever it says
    uint16_t channels = reader.U16();
    uint32_t sampleRate = reader.U32();
    reader.Skip(6); // average bytes per second and block align are recomputed
    uint16_t bits = reader.U16();
    uint32_t dataBytes = U32At(bytes, layout.DataSizeAt);
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || sampleRate < 100 || sampleRate > 200000) {
        error = "unsupported format";
        return false;
    }
    Format.Channels = channels;
    Format.SampleRate = int32_t(sampleRate);
    Format.BitsPerSample = bits;
    if (dataBytes > size - layout.DataAt) {
        error = "data runs past the end of the file";
        return false;
    }
    // A trailing partial frame would shift every later sample into the wrong channel.
    dataBytes -= dataBytes % uint32_t(Format.BlockAlign());
    if (dataBytes == 0) {
        error = "no sample data";
        return false;
    }
    Data = bytes + layout.DataAt;
    DataBytes = dataBytes;
    return true;
}
