// Music over arbitrary bytes: libvorbisfile through the engine's callbacks,
// decoding with the loop at the end of the stream, seeking and rewinding, as
// the audio thread does with a mod's music file. A stream without audio must
// end its region rather than loop forever; a chained stream whose later
// section has another format ends (and loops) before it.
#include "fuzz/KFuzzTarget.h"

#include "audio/KOggDecoder.h"

#include <string>
#include <vector>

KILN_FUZZ_TARGET(Ogg)
{
    KOggDecoder decoder;
    if (!decoder.OpenMemory(data, size))
        return 0;
    std::vector<uint8_t> region(8192);
    decoder.DecodeLooping(region.data(), uint32_t(region.size()));
    // A seek decodes up to its frame; the bound keeps each input quick.
    decoder.SeekFrame(int64_t(size % 65536) * 7);
    std::string problem;
    decoder.TakeProblem(problem);
    decoder.DecodeLooping(region.data(), 4096);
    decoder.RewindRaw();
    decoder.DecodeLooping(region.data(), uint32_t(region.size()));
    return 0;
}
