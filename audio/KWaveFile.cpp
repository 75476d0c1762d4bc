#include "audio/KWaveFile.h"

#include "base/KByteReader.h"

bool KWaveFile::Parse(const uint8_t* bytes, size_t size, std::string& error)
{
    if (size < HeaderBytes) {
        error = "shorter than its 44-byte header";
        return false;
    }
    KByteReader reader(bytes, HeaderBytes);
    reader.Skip(20); // RIFF id and size, WAVE id, fmt id and size
    reader.U16(); // format tag: the data is taken as PCM whatever it says
    uint16_t channels = reader.U16();
    uint32_t sampleRate = reader.U32();
    reader.Skip(6); // average bytes per second and block align are recomputed
    uint16_t bits = reader.U16();
    reader.Skip(4); // data chunk id
    uint32_t dataBytes = reader.U32();
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || sampleRate < 100 || sampleRate > 200000) {
        error = "unsupported format";
        return false;
    }
    Format.Channels = channels;
    Format.SampleRate = int32_t(sampleRate);
    Format.BitsPerSample = bits;
    if (dataBytes > size - HeaderBytes) {
        error = "data runs past the end of the file";
        return false;
    }
    // A trailing partial frame would shift every later sample into the wrong channel.
    dataBytes -= dataBytes % uint32_t(Format.BlockAlign());
    if (dataBytes == 0) {
        error = "no sample data";
        return false;
    }
    Data = bytes + HeaderBytes;
    DataBytes = dataBytes;
    return true;
}
