/*
 * Provides oscillators, an envelope and sample conversion for building sounds, and two encoders
 * that turn finished 16-bit samples into file bytes. The oscillators take their phase in cycles,
 * not radians, and keep only its fractional part, so phase may grow without limit or be negative.
 * WriteWav stores the samples as they are, while WriteOggVorbis feeds them through libvorbis and
 * collects the pages libogg makes.
 */
#include "tools/SoundSynth.h"


#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

void PutU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The page only points into libogg's own buffers, which later calls reuse, so its bytes are copied
// out at once.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

double SoundSynth::Sine(double cycles)
{
    // Subtracting the floor also handles negative phase: -0.25 becomes 0.75, which folds to -pi/2
    // and gives -1.
    double x = cycles - std::floor(cycles); // 0..1
    // Fold into -pi/2..pi/2 where the series converges fast.
    double angle = x < 0.25 ? x * 2.0 * Pi : x < 0.75 ? (0.5 - x) * 2.0 * Pi : (x - 1.0) * 2.0 * Pi;
    double a2 = angle * angle;
    double term = angle, sum = angle;
    for (int n = 1; n <= 9; ++n) {
        // Each Taylor term comes from the one before, up to angle^19 / 19!, so neither powers nor
        // factorials are computed separately.
        term *= -a2 / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double SoundSynth::Triangle(double cycles)
{
    double x = cycles - std::floor(cycles);
    // Starts a cycle at -1 and peaks at 1 halfway, so unlike Sine it is not 0 at phase 0.
    return x < 0.5 ? 4.0 * x - 1.0 : 3.0 - 4.0 * x;
}

double SoundSynth::Square(double cycles) { return cycles - std::floor(cycles) < 0.5 ? 1.0 : -1.0; }

double SoundSynth::PluckEnvelope(double t, double attack, double length)
{
    if (t < 0.0 || t >= length)
        return 0.0;
    // With an attack of 0 this test cannot pass, so the division by it never runs and the envelope
    // starts at 1.
    if (t < attack)
        return t / attack;
    // Squaring makes the fall steep at first and gentle at the end. With attack 0.01 and length
    // 0.51, t = 0.26 is halfway down the fall and returns 0.25.
    double fall = 1.0 - (t - attack) / (length - attack);
    return fall * fall;
}

int16_t SoundSynth::ToSample(double value)
{
    // Clamping first keeps loud mixes from wrapping round in the cast; -1 maps to -32767, so the
    // scale is symmetric.
    double scaled = std::clamp(value, -1.0, 1.0) * 32767.0;
    return int16_t(std::lround(scaled));
}

std::vector<uint8_t> SoundSynth::WriteWav(const std::vector<int16_t>& samples, int channels, int sampleRate)
{
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    uint32_t blockAlign = uint32_t(channels * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, uint32_t(channels));
    PutU32(out, uint32_t(sampleRate));
    // Bytes per second: 44100 Hz stereo gives 44100 * 4 = 176400.
    PutU32(out, uint32_t(sampleRate) * blockAlign);
    PutU16(out, blockAlign);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (int16_t sample : samples)
        PutU16(out, uint16_t(sample));
    return out;
}

bool SoundSynth::WriteOggVorbis(const std::vector<int16_t>& stereo, int sampleRate, float quality,
                                std::vector<uint8_t>& bytes, std::string& error)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, sampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        error = "the Vorbis encoder refused the format";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Helix Nebula");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4B494C4E);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    bytes.clear();
    // Flushing forces the three header packets out now, so the first audio packet begins on a new
    // page, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(bytes, page);

    const size_t frames = stereo.size() / 2;
    const size_t chunk = 1024;
    bool ended = false;
    for (size_t start = 0; !ended;) {
        // Feeds at most 1024 frames a turn; 2500 frames go in as 1024, 1024 and 452, then a turn
        // with count 0.
        size_t count = std::min(chunk, frames - start);
        if (count == 0) {
            // Writing 0 frames tells the encoder that the input is over, so it releases its last
            // blocks and marks the final packet.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** input = vorbis_analysis_buffer(&dsp, int(count));
            for (size_t i = 0; i < count; ++i) {
                input[0][i] = float(stereo[2 * (start + i)]) / 32768.0f;
                input[1][i] = float(stereo[2 * (start + i) + 1]) / 32768.0f;
            }
            vorbis_analysis_wrote(&dsp, int(count));
            start += count;
        }
        // The encoder buffers input until it has a full block, so a turn may yield no block or
        // several; all must be drained before more is fed.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(bytes, page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // Stops after the end-of-input turn even if the last page was not full enough for pageout;
        // the flush below writes it.
        if (count == 0)
            ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(bytes, page);

    // Torn down in reverse order of setup: the block and the encoder state refer to info, so info
    // is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}
