/*
 * Encodes a generated sine into a complete Ogg Vorbis stream held in a string, so tests need no
 * sound files on disk. Samples pass through the Vorbis analysis state, become packets, and are
 * gathered into pages appended to the output. The three header packets go first, and the end must
 * be signalled before the last pages are flushed.
 */
#pragma once
// Ogg Vorbis fixtures of any channel count and rate, each stream with its own
// serial number so that two of them concatenated form a chained file.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <string>

// A sine at hz (the same in every channel) at half scale, frames long.
inline std::string KTestOggOf(int channels, int rate, size_t frames, double hz, int serial)
{
    std::string out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.3f) != 0) {
        // A combination the encoder rejects yields an empty string, which callers should check
        // before using the result.
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    auto append = [&] {
        out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    };
    // Flushing forces out a partly filled page, so the audio packets begin on a page of their own,
    // as Vorbis requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        append();
    const double pi = 3.14159265358979323846;
    for (size_t start = 0;;) {
        const size_t count = std::min<size_t>(1024, frames - start);
        if (count == 0) {
            // Writing zero samples marks the end of the stream. The blocks still held back are
            // then drained below before the loop exits; with frames at 0 this happens on the first
            // turn.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** input = vorbis_analysis_buffer(&dsp, int(count));
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    input[c][i] = float(0.5 * std::sin(2.0 * pi * hz * double(start + i) / rate));
            vorbis_analysis_wrote(&dsp, int(count));
            start += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    append();
            }
        }
        if (count == 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        append();
    // The block and the analysis state refer to info, so it is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
