#pragma once
// KOggDecoder: Ogg Vorbis music decoded with libvorbisfile, the only place in
// the engine that includes it.
//
// The decoder reads its file through the engine's own read callback over a
// KPlatformFile window: a file inside a package is decoded in place, and no
// read can leave the music file's slice of the package.
// Memory-backed decoders (fuzzing, tests) use the same callback.
//
// The library is given no seek callback, so it reads the file as a stream:
// opening reads the headers and nothing more. Given a seek, it would look for
// the last page from the end of the file at open, and with megabytes of junk
// after the music that search grows with the square of the junk (a padded
// file held start-up for minutes). A stream cannot seek, so going back to the
// start opens the file again (headers only), and a seek to a sample frame
// decodes up to it.
//
// Decoding into a region loops: at the end of the stream the decoder goes
// back to its first byte and carries on, so music repeats without a gap. A
// stream that yields nothing right after such a jump holds no audio at all;
// the region is then left as it was instead of jumping forever. A hole in the
// data (the library reports one at every chained section's start) is skipped;
// a run of holes, or another decoding error, ends the region early, and the
// next region continues from wherever the decoder stands (a damaged section
// sends it back to the start).
//
// Chained streams: a later section of the same channel count and rate is
// followed; one of another format would play at the wrong pitch or with the
// wrong channels in the buffer made for the first, so the music ends (and
// loops) where it begins, and the decoder keeps a problem text for its owner
// to print once.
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

    // The format of the stream's first section, which every region is in.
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

    // Why the last region ended early, or "" when it did not: the library's
    // error, or the end of a stream that holds no audio.
    const std::string& GetLastError() const { return LastError; }
    // A problem worth one console line (a chained section of another format),
    // handed out once.
    bool TakeProblem(std::string& text);

    // Where the callbacks read from: a file window or memory.
    struct Source;

private:
    bool OpenSource();
    bool OpenVorbis();
    bool Reopen();
    // True when the section the last read came from has the first one's format.
    bool SectionMatches(int section);

    std::unique_ptr<Source> Input;
    struct VorbisState;
    std::unique_ptr<VorbisState> Vorbis;
    int Channels = 0;
    int SampleRate = 0;
    int Section = 0;
    std::string LastError;
    std::string Problem;
    bool ProblemTold = false;
};
