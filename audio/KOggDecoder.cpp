#include "audio/KOggDecoder.h"

#include "platform/KPlatformFile.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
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
            return got > 0 ? size_t(got) : 0;
        }
        size_t count = size_t(std::min<uint64_t>(bytes, Size - Position));
        memcpy(out, Memory + Position, count);
        Position += count;
        return count;
    }
    uint64_t Tell() const { return File ? File->Tell() : Position; }
    uint64_t Length() const { return File ? File->Size() : Size; }
    bool SeekTo(uint64_t position)
    {
        if (position > Length())
            return false;
        if (File)
            return File->Seek(position);
        Position = position;
        return true;
    }
};

struct KOggDecoder::VorbisState {
    OggVorbis_File File;
    bool Open = false;
};

namespace {

size_t ReadCallback(void* out, size_t size, size_t count, void* source)
{
    if (size == 0 || count == 0)
        return 0;
    auto* input = static_cast<KOggDecoder::Source*>(source);
    return input->Read(out, size * count) / size;
}

// Offsets are relative to the music's own slice; nothing outside it is reachable.
int SeekCallback(void* source, ogg_int64_t offset, int whence)
{
    auto* input = static_cast<KOggDecoder::Source*>(source);
    if (!input)
        return -1;
    int64_t base = whence == SEEK_CUR ? int64_t(input->Tell()) : whence == SEEK_END ? int64_t(input->Length()) : 0;
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        return -1;
    return input->SeekTo(uint64_t(base + offset)) ? 0 : -1;
}

long TellCallback(void* source) { return long(static_cast<KOggDecoder::Source*>(source)->Tell()); }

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
    ov_callbacks callbacks{ReadCallback, SeekCallback, nullptr, TellCallback};
    if (ov_open_callbacks(Input.get(), &Vorbis->File, nullptr, 0, callbacks) != 0) {
        Input.reset();
        return false;
    }
    Vorbis->Open = true;
    vorbis_info* info = ov_info(&Vorbis->File, -1);
    Channels = info ? info->channels : 0;
    SampleRate = info ? int(info->rate) : 0;
    return true;
}

void KOggDecoder::Close()
{
    if (Vorbis->Open)
        ov_clear(&Vorbis->File);
    Vorbis->Open = false;
    Input.reset();
    Channels = SampleRate = 0;
}

bool KOggDecoder::IsOpen() const { return Vorbis->Open; }

uint32_t KOggDecoder::DecodeLooping(uint8_t* out, uint32_t bytes)
{
    if (!Vorbis->Open)
        return 0;
    uint32_t done = 0;
    bool producedSinceRewind = true;
    while (done < bytes) {
        int section = 0;
        int want = int(std::min<uint32_t>(bytes - done, INT_MAX));
        long got = ov_read(&Vorbis->File, reinterpret_cast<char*>(out + done), want, 0, 2, 1, &section);
        if (got == 0) {
            // A stream that ends again before giving a sample has nothing to loop.
            if (!producedSinceRewind || ov_raw_seek(&Vorbis->File, 0) != 0)
                break;
            producedSinceRewind = false;
            continue;
        }
        if (got < 2)
            break;
        done += uint32_t(got);
        producedSinceRewind = true;
    }
    return done;
}

bool KOggDecoder::RewindRaw() { return Vorbis->Open && ov_raw_seek(&Vorbis->File, 0) == 0; }

bool KOggDecoder::SeekFrame(int64_t frame)
{
    if (!Vorbis->Open)
        return false;
    ogg_int64_t total = ov_pcm_total(&Vorbis->File, -1);
    if (total > 0)
        frame %= total;
    return ov_pcm_seek(&Vorbis->File, frame) == 0;
}
