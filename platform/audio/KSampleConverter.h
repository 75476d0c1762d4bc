#pragma once
// KSampleConverter: PCM of any format the mixer takes, to 16-bit samples at
// the output's rate, through SDL's converters.
//
// 8-bit samples are widened to 16 bits before they reach the rate converter.
// Its flush pads the source with zero bytes, and a zero byte is full negative
// in unsigned 8-bit: fed 8-bit data, the end of every one-shot swung to near
// full scale. Widened first, the padding is silence.
//
// Nothing here allocates after Open except the rate converter's queue, which
// grows to the largest amount ever put in it; Warm takes that growth early.
#include "platform/KAudioDevice.h"

#include <cstdint>
#include <memory>

struct _SDL_AudioStream; // SDL_AudioStream

class KSampleConverter {
public:
    KSampleConverter();
    ~KSampleConverter();
    KSampleConverter(const KSampleConverter&) = delete;
    KSampleConverter& operator=(const KSampleConverter&) = delete;

    // From format to 16 bits at the output's rate with outChannels; false
    // when SDL cannot convert between them.
    bool Open(const KAudioFormat& format, int outChannels);
    // Puts frames of source held at the front of work, whose capacity must
    // be GetWorkFactor() times the source's bytes (8-bit data is widened in
    // place, through SDL's 32-bit float stage).
    bool Put(uint8_t* work, uint32_t bytes);
    int GetWorkFactor() const;
    // The source has ended: what the converter holds comes out.
    void Flush();
    int Available() const;
    // Up to bytes of output; the count taken.
    int Get(void* out, int bytes);
    // Forgets everything put in (a cursor jump).
    void Clear();
    // Runs frames of silent source through and clears, so that the queue has
    // grown before the mixing side uses it.
    void Warm(uint32_t frames);

private:
    struct Widener;
    std::unique_ptr<Widener> Widen;
    _SDL_AudioStream* Stream = nullptr;
    KAudioFormat Format;
};
