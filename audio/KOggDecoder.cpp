/*
 * Decodes Ogg Vorbis from a file range or memory into 16-bit PCM that loops without end. The open
 * calls set up a Source and hand it to the library, which pulls bytes through ReadCallback;
 * DecodeLooping then reads until its region is full. Going back to the start means clearing the
 * library state, restarting the Source and opening the stream again, and both looping and seeking
 * rest on that. The first section's format is recorded at open, and later sections are measured
 * against it.
 */
#include "audio/KOggDecoder.h"

#include "base/KText.h"
#include "platform/KPlatformFile.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

struct KOggDecoder::Source {
    std::unique_ptr<KPlatformFile> File;
    const uint8_t* Memory = nullptr;
    uint64_t Size = 0;
    uint64_t Position = 0;

    size_t Read(void* out, size_t bytes)
    {
        if (File) {
            int64_t got = File->Read(out, bytes);
            // A read error is reported as zero bytes, which the library takes for the end of the
            // data.
            return got > 0 ? size_t(got) : 0;
        }
        // Position never passes Size, so the subtraction cannot wrap, and at the end the count is
        // 0.
        size_t count = size_t(std::min<uint64_t>(bytes, Size - Position));
        if (count > 0)
            memcpy(out, Memory + Position, count);
        Position += count;
        return count;
    }
    bool Restart()
    {
        if (File)
            return File->Seek(0);
        Position = 0;
        return true;
    }
};

struct KOggDecoder::VorbisState {
    OggVorbis_File File;
    // True while File holds library state that ov_clear must release.
    bool Open = false;
};

namespace {

// Holes in a row that one region skips before it gives up.
constexpr int kHolesPerRegion = 16;

size_t ReadCallback(void* out, size_t size, size_t count, void* source)
{
    if (size == 0 || count == 0)
        return 0;
    auto* input = static_cast<KOggDecoder::Source*>(source);
    // Follows fread: the result counts whole items, not bytes.
    return input->Read(out, size * count) / size;
}

const char* DescribeError(long code)
{
    switch (code) {
    case OV_HOLE: return "the data is interrupted by bytes that are not Ogg pages";
    case OV_EREAD: return "the file cannot be read";
    case OV_EBADLINK: return "a section of the stream is damaged";
    case OV_EBADHEADER: return "a section's Vorbis headers are damaged";
    case OV_ENOTVORBIS: return "a section is not Vorbis audio";
    default: return "the Vorbis data cannot be decoded";
    }
}

} // namespace

KOggDecoder::KOggDecoder() : Vorbis(std::make_unique<VorbisState>()) {}

KOggDecoder::~KOggDecoder() { Close(); }

bool KOggDecoder::OpenFile(const std::string& path, uint64_t offset, uint64_t size)
{
    Close();
    Input = std::make_unique<Source>();
    Input->File = KPlatformFile::OpenRange(path, offset, size);
    if (!Input->File) {
        Input.reset();
        return false;
    }
    return OpenSource();
}

bool KOggDecoder::OpenMemory(const uint8_t* data, size_t size)
{
    Close();
    Input = std::make_unique<Source>();
    Input->Memory = data;
    Input->Size = data ? size : 0;
    return OpenSource();
}

bool KOggDecoder::OpenSource()
{
    if (!OpenVorbis()) {
        Input.reset();
        return false;
    }
    // The index -1 asks for the section being decoded, which right after opening is the first.
    vorbis_info* info = ov_info(&Vorbis->File, -1);
    Channels = info ? info->channels : 0;
    SampleRate = info ? int(info->rate) : 0;
    return true;
}

// No seek and no tell: the library reads the file as a stream (see the header).
bool KOggDecoder::OpenVorbis()
{
    // There is no close callback either, so ov_clear leaves the Source alone and Reopen can
    // restart it.
    ov_callbacks callbacks{ReadCallback, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(Input.get(), &Vorbis->File, nullptr, 0, callbacks) != 0)
        return false;
    Vorbis->Open = true;
    Section = 0;
    return true;
}

// On failure the decoder is left closed, and later DecodeLooping calls return 0 until a new open.
bool KOggDecoder::Reopen()
{
    if (Vorbis->Open)
        ov_clear(&Vorbis->File);
    Vorbis->Open = false;
    return Input && Input->Restart() && OpenVorbis();
}

void KOggDecoder::Close()
{
    if (Vorbis->Open)
        ov_clear(&Vorbis->File);
    Vorbis->Open = false;
    Input.reset();
    // ProblemTold is not reset, so a decoder opened again does not report a second format problem.
    Channels = SampleRate = 0;
}

bool KOggDecoder::IsOpen() const { return Vorbis->Open; }

bool KOggDecoder::SectionMatches(int section)
{
    if (section == Section)
        return true;
    vorbis_info* info = ov_info(&Vorbis->File, -1);
    if (info && info->channels == Channels && int(info->rate) == SampleRate) {
        // Remembered only on a match, so a section of another format is checked afresh each time
        // it is met.
        Section = section;
        return true;
    }
    if (!ProblemTold && Problem.empty())
        Problem = KFormatString("its chained section %d is %d channel(s) at %ld Hz, unlike the first (%d at %d Hz); "
                                "the music plays its first sections only and loops before that one",
                                section + 1, info ? info->channels : 0, info ? info->rate : 0L, Channels, SampleRate);
    return false;
}

bool KOggDecoder::TakeProblem(std::string& text)
{
    if (Problem.empty())
        return false;
    text = std::move(Problem);
    Problem.clear();
    ProblemTold = true;
    return true;
}

uint32_t KOggDecoder::DecodeLooping(uint8_t* out, uint32_t bytes)
{
    LastError.clear();
    if (!Vorbis->Open)
        return 0;
    uint32_t done = 0;
    // Starts true so that a region beginning exactly at the stream's end may still go back once.
    bool producedSinceRewind = true;
    int holes = 0;
    while (done < bytes) {
        int section = 0;
        int want = int(std::min<uint32_t>(bytes - done, INT_MAX));
        // The arguments 0, 2 and 1 ask for little-endian, two-byte, signed samples.
        long got = ov_read(&Vorbis->File, reinterpret_cast<char*>(out + done), want, 0, 2, 1, &section);
        if (got < 0)
            LastError = DescribeError(got);
        // A hole is reported once where the data jumps (every chained
        // section's start is one); the next read goes on after it. Only a run
        // of them with nothing between ends the region.
        if (got == OV_HOLE && ++holes <= kHolesPerRegion)
            continue;
        // The end of the stream, a section this region cannot hold, or a
        // damaged section: the music goes on from its start.
        bool end = got == 0 || (got > 0 && !SectionMatches(section)) || (got < 0 && got != OV_HOLE);
        // Samples from a section of another format are already in the region but not counted in
        // done, so the next read writes over them.
        if (end) {
            // A stream that ends again before giving a sample has nothing to loop.
            if (!producedSinceRewind || !Reopen()) {
                if (LastError.empty())
                    LastError = "the stream holds no audio";
                break;
            }
            producedSinceRewind = false;
            continue;
        }
        // The seventeenth hole in a row ends up here, with LastError already set.
        if (got < 2)
            break;
        done += uint32_t(got);
        producedSinceRewind = true;
        holes = 0;
    }
    // A full region counts as a success, so errors skipped on the way are forgotten.
    if (done == bytes)
        LastError.clear();
    return done;
}

bool KOggDecoder::RewindRaw() { return Vorbis->Open && Reopen(); }

// Rewinds, then decodes and discards everything before the frame, so the cost grows with the
// distance. A negative frame means the start.
bool KOggDecoder::SeekFrame(int64_t frame)
{
    if (!Vorbis->Open || !RewindRaw())
        return false;
    const uint64_t frameBytes = uint64_t(std::max(Channels, 1)) * 2;
    uint8_t scratch[16384];
    // Cut down to whole frames: stereo uses all 16384 bytes, three channels 16380. Stereo frame
    // 10000 is 40000 bytes, read as 16384, 16384 and 7232.
    const uint64_t chunk = sizeof(scratch) / frameBytes * frameBytes;
    for (uint64_t left = uint64_t(std::max<int64_t>(frame, 0)) * frameBytes; left > 0;) {
        uint32_t want = uint32_t(std::min(left, chunk));
        uint32_t got = DecodeLooping(scratch, want);
        // A short read means an error or a silent stream, and the decoder stays wherever it
        // stopped.
        if (got < want)
            return false;
        left -= got;
    }
    return true;
}
