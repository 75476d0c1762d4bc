// "helixneb.ogg": a one-minute loop. Chords change every 4 s over a five-chord
// cycle played three times; a bass note on every beat and an arpeggio on every
// eighth decay to silence before the next one starts. Frequencies are rounded
// to whole cycles per loop, so every oscillator meets its own start again at
// the loop's end and the seam needs no fade.
#include "tools/GameSounds.h"
#include "tools/SoundSynth.h"

#include <cmath>

using namespace SoundSynth;

namespace {

constexpr int LoopSeconds = 60;
constexpr size_t LoopFrames = size_t(LoopSeconds) * SampleRate;
constexpr double ChordSeconds = 4.0;
constexpr int Segments = 15; // 60 s of 4 s chords
constexpr double BeatSeconds = 0.5;
constexpr double Crossfade = 0.3;

// MIDI note numbers of each chord: root, then the pad's three tones.
const int kChords[5][4] = {
    {45, 57, 60, 64}, // A minor
    {41, 57, 60, 65}, // F
    {48, 55, 60, 64}, // C
    {43, 55, 59, 62}, // G
    {40, 56, 59, 64}, // E
};

double LoopFrequency(double note, double detuneCents = 0.0)
{
    double hz = 440.0 * std::pow(2.0, (note - 69.0 + detuneCents / 100.0) / 12.0);
    return std::round(hz * LoopSeconds) / LoopSeconds;
}

const int* ChordOf(int segment) { return kChords[((segment % Segments) + Segments) % Segments % 5]; }

// Weight of a segment's chord at time local within the segment (fade in at its
// start, the previous one fades out over the same span).
double SegmentPad(const int* chord, double t, int channel)
{
    double sum = 0.0;
    for (int i = 1; i < 4; ++i) {
        double detune = channel == 0 ? -4.0 : 4.0;
        sum += Sine(LoopFrequency(chord[i], detune) * t) + 0.3 * Triangle(LoopFrequency(chord[i] - 12) * t);
    }
    return sum / 3.0;
}

double Pad(double t, int channel)
{
    int segment = int(std::floor(t / ChordSeconds));
    double local = t - segment * ChordSeconds;
    double current = SegmentPad(ChordOf(segment), t, channel);
    if (local >= Crossfade)
        return current;
    // Raised-cosine crossfade from the previous chord (the last one, at t = 0).
    double a = 0.5 - 0.5 * Sine(0.25 + 0.5 * local / Crossfade);
    return a * current + (1.0 - a) * SegmentPad(ChordOf(segment - 1), t, channel);
}

double Bass(double t)
{
    int beat = int(std::floor(t / BeatSeconds));
    double local = t - beat * BeatSeconds;
    const int* chord = ChordOf(int(std::floor(t / ChordSeconds)));
    int note = chord[0] - 12 + ((beat % 4) == 2 ? 7 : 0);
    return PluckEnvelope(local, 0.006, 0.45) * Triangle(LoopFrequency(note) * t);
}

double Arpeggio(double t, double& pan)
{
    const double step = BeatSeconds / 2.0;
    int index = int(std::floor(t / step));
    double local = t - index * step;
    const int* chord = ChordOf(int(std::floor(t / ChordSeconds)));
    static const int pattern[8] = {1, 2, 3, 2, 1, 3, 2, 3};
    int note = chord[pattern[index % 8]] + 12;
    pan = (index % 2) ? 0.7 : 0.3;
    return PluckEnvelope(local, 0.004, 0.22) * Sine(LoopFrequency(note) * t);
}

} // namespace

std::vector<int16_t> SynthesizeHelixneb()
{
    std::vector<int16_t> stereo(LoopFrames * 2);
    for (size_t i = 0; i < LoopFrames; ++i) {
        double t = double(i) / SampleRate;
        double pan = 0.5;
        double arp = Arpeggio(t, pan);
        double bass = Bass(t);
        for (int channel = 0; channel < 2; ++channel) {
            double side = channel == 0 ? 1.0 - pan : pan;
            double value = 0.16 * Pad(t, channel) + 0.28 * bass + 0.22 * arp * side;
            stereo[2 * i + size_t(channel)] = ToSample(value);
        }
    }
    return stereo;
}

bool GenerateHelixnebMusic(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    return WriteOggVorbis(SynthesizeHelixneb(), SampleRate, 0.1f, bytes, error);
}
