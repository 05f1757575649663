// Writes a short Ogg Vorbis tone for the audio tests (argv[1]: the file, argv[2]: the
// channel count). Built on its own: the encoder's library must not meet the decoder
// linked into the tests.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// Exit codes tell the caller what failed: 2 when no output path is given, 1 when opening the file,
// setting up the encoder or closing the file fails, and 0 on success.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const int channels = argc > 2 ? std::atoi(argv[2]) : 1;
    // 22050 / 2 gives 11025 frames, which the loop below feeds as ten chunks of 1024 and a last
    // one of 785. One period of the tone lasts 22050 / 441 = 50 frames.
    const long rate = 22050, frames = 22050 / 2;  // half a second at 441 Hz
    FILE* out = std::fopen(argv[1], "wb");
    if (!out)
        return 1;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0)
        return 1;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    ogg_packet header, commentPacket, codePacket;
    // A Vorbis stream must begin with these three packets in this order: identification, comments,
    // then codebooks. A decoder can't read audio before it has them.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    ogg_page page;
    // Flushing, unlike ogg_stream_pageout, forces out a page that isn't full, so the first audio
    // packet starts on a new page as the Vorbis mapping requires.
    while (ogg_stream_flush(&stream, &page)) {
        std::fwrite(page.header, 1, page.header_len, out);
        std::fwrite(page.body, 1, page.body_len, out);
    }
    long written = 0;
    bool ended = false;
    while (!ended) {
        // Once the frames are used up, chunk becomes 0.
        const long chunk = written < frames ? std::min(1024L, frames - written) : 0;
        if (chunk > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(chunk));
            for (long i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = 0.5f * float(std::sin(2 * M_PI * 441.0 * (written + i) / rate));
            written += chunk;
        }
        // A count of 0 tells the encoder that the input has ended, so it drains its remaining
        // blocks and marks the last packet.
        vorbis_analysis_wrote(&dsp, int(chunk));
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    std::fwrite(page.header, 1, page.header_len, out);
                    std::fwrite(page.body, 1, page.body_len, out);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // Leaves the loop even if no end-of-stream page came out above, after writing whatever the
        // stream still holds.
        if (chunk == 0 && !ended) {
            while (ogg_stream_flush(&stream, &page)) {
                std::fwrite(page.header, 1, page.header_len, out);
                std::fwrite(page.body, 1, page.body_len, out);
            }
            ended = true;
        }
    }
    // Teardown runs in reverse order of setup, because the block refers to the dsp state and the
    // dsp state to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // fclose writes out the bytes still buffered, so a disk error at this late point also gives
    // exit code 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
