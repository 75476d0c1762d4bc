#pragma once
// Small pieces the sound generators build with: a sine that gives the same
// bits on every machine (the C library's may differ in its last place between
// versions), envelopes, and the writers of the two sound formats the engine
// reads.
#include <cstdint>
#include <string>
#include <vector>

namespace SoundSynth {

constexpr int SampleRate = 44100;

// sin(2 pi cycles), from a polynomial on the reduced range.
double Sine(double cycles);
// Triangle and square in -1..1 over a cycle.
double Triangle(double cycles);
double Square(double cycles);
// A linear attack then a fall to exactly 0 at length: no click at either end.
double PluckEnvelope(double t, double attack, double length);
// -1..1 float samples to 16-bit, with clipping.
int16_t ToSample(double value);

// A canonical 44-byte-header WAV file of 16-bit samples (interleaved when
// channels is 2).
std::vector<uint8_t> WriteWav(const std::vector<int16_t>& samples, int channels, int sampleRate);
// Ogg Vorbis of interleaved stereo 16-bit samples, quality-based VBR. The
// stream serial number is fixed, so the same samples give the same file.
bool WriteOggVorbis(const std::vector<int16_t>& stereo, int sampleRate, float quality, std::vector<uint8_t>& bytes,
                    std::string& error);

} // namespace SoundSynth
