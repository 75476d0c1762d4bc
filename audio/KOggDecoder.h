#pragma once
// KOggDecoder: Ogg Vorbis music decoded with libvorbisfile, the only place in
// the engine that includes it.
//
// The decoder reads its file through the engine's own read, seek and tell
// callbacks over a KPlatformFile window: a file inside a package is decoded in
// place, and no read or seek can leave the music file's slice of the package.
// Memory-backed decoders (fuzzing, tests) use the same callbacks.
//
// Decoding into a region loops: at the end of the stream the decoder jumps
// back to its first byte and carries on, so music repeats without a gap. A
// stream that yields nothing right after such a jump holds no audio at all;
// the region is then left as it was instead of jumping forever. A decoding
// error also ends the region early; the next region continues from wherever
// the decoder stands.
//
// One decoder is used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class KPlatformFile;

class KOggDecoder {
public:
    KOggDecoder();
    ~KOggDecoder();
    KOggDecoder(const KOggDecoder&) = delete;
    KOggDecoder& operator=(const KOggDecoder&) = delete;

    // Bytes [offset, offset + size) of the file at path; false when the file
    // or the Vorbis headers cannot be read.
    bool OpenFile(const std::string& path, uint64_t offset, uint64_t size);
    // The bytes stay the caller's and must outlive the decoder's use.
    bool OpenMemory(const uint8_t* data, size_t size);
    void Close();
    bool IsOpen() const;

    int GetChannels() const { return Channels; }
    int GetSampleRate() const { return SampleRate; }

    // Fills up to bytes of 16-bit little-endian signed PCM, looping at the end
    // of the stream; the count written (less on an error or a silent stream).
    uint32_t DecodeLooping(uint8_t* out, uint32_t bytes);
    // Back to the stream's first byte.
    bool RewindRaw();
    // To the sample frame, taken modulo the stream's length so that a stream
    // shorter than the frame lands where looping playback would be.
    bool SeekFrame(int64_t frame);

    // Where the callbacks read from: a file window or memory.
    struct Source;

private:
    bool OpenSource();

    std::unique_ptr<Source> Input;
    struct VorbisState;
    std::unique_ptr<VorbisState> Vorbis;
    int Channels = 0;
    int SampleRate = 0;
};
