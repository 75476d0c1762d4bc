#pragma once
// KWaveFile: the sound effects' file format, read the way the engine always
// has: a 44-byte canonical RIFF header followed at once by the PCM data.
//
// That is the fast path. Common tools write other chunks (a LIST chunk of
// metadata, say) before the data; read as canonical, those bytes would play
// as a click. So when the data chunk's id is not where the canonical header
// has it, the chunks are walked to the format and data chunks; a file where
// that walk finds neither is read as canonical, as it always was.
//
// Only the header's fields are trusted, and only as far as the file's bytes
// reach: the identifiers and the format tag are not checked (a header that is
// not the canonical form is read as if it were), but a data size that runs
// past the end of the file, a channel count or sample width the mixer cannot
// play, or data that is not a whole number of sample frames is refused, so a
// replaced or damaged file can only cost its own sound.
#include "platform/KAudioDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct KWaveFile {
    static constexpr size_t HeaderBytes = 44;

    KAudioFormat Format;
    const uint8_t* Data = nullptr; // inside the bytes parsed
    uint32_t DataBytes = 0;

    // False, with the reason in error, when the bytes cannot give a sound.
    bool Parse(const uint8_t* bytes, size_t size, std::string& error);
};
