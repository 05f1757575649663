// The songs: each composed, played on the synthesised instruments into a loop that
// wraps its own tail onto its start, and encoded as Ogg Vorbis; and the tracker module
// for the bonus levels. One thread per song.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tools/datasetbuilder/MusicScore.h"
#include "tools/datasetbuilder/MusicSynth.h"
#include "tools/datasetbuilder/MusicTracker.h"
#include "tools/datasetbuilder/Parts.h"

namespace Builder {

namespace {

using namespace Music;

// The mix's loudness and its ceiling before encoding: the encoder's error on peaks stays
// well inside the 2 dB between the ceiling and -1 dBFS.
constexpr double kTargetRms = 0.16;
constexpr double kCeiling = 0.7;  // about -3.1 dBFS
constexpr float kEncoderQuality = 0.3f;
// Each song's Ogg stream gets this number plus its index, so no two songs share a serial.
constexpr long kSerialBase = 0x4C4D0000;

// What Render hands on: the finished loop, its peak as a linear value after the gain, and its
// length taken from the whole number of frames.
struct Rendered {
    LoopMix mix{0};
    double peak = 0;
    double seconds = 0;
};

// Drums have no PartPlan, as their settings come from the drum lines. Render deals with them
// before calling this; the melody at the end only gives every path a return value.
const PartPlan& PartOf(const SongPlan& plan, Part part)
{
    switch (part) {
    case Part::Melody: return plan.melody;
    case Part::Counter: return plan.counter;
    case Part::Chords: return plan.chords;
    case Part::Pad: return plan.pad;
    case Part::Bass: return plan.bass;
    case Part::Arp: return plan.arp;
    case Part::Drums: break;
    }
    return plan.melody;
}

Rendered Render(const SongPlan& plan, const Score& score)
{
    // A slot is a quarter of a beat: at 120 BPM that is 60 / 120 / 4, or 0.125 seconds.
    const double slotSeconds = 60.0 / plan.bpm / 4.0;
    const size_t frames = size_t(std::llround(score.slots * slotSeconds * kRate));
    Rendered out;
    out.seconds = double(frames) / kRate;
    out.mix = LoopMix(frames);
    LoopSend room(frames), echo(frames);
    // Swing delays the odd slots by a fraction of a slot. With a swing of 0.2 at 120 BPM, slot 3
    // counts as 3.2 and starts at 0.4 seconds, while slot 2 stays at 0.25.
    auto frameOf = [&](double slot) {
        const int whole = int(std::floor(slot));
        const double swung = slot + ((whole % 2) ? plan.swing : 0.0);
        return std::llround(swung * slotSeconds * kRate);
    };
    // Seeded from the plan and drawn from in event order, so the same score gets the same small
    // timing shifts on every build.
    Rng humane(plan.seed ^ 0x5A5A);
    // A note played again the same way sounds the same: each distinct one (velocity in
    // steps of 1/16, drums in three takes) is rendered once.
    std::map<std::tuple<int, int, int, int>, std::vector<float>> played;
    // Returns the stored samples for the key and calls make only when there are none. The
    // reference stays valid while more notes are added, because a std::map does not move its
    // elements.
    auto render = [&](std::tuple<int, int, int, int> key, auto make) -> const std::vector<float>& {
        auto found = played.find(key);
        if (found == played.end()) {
            // The seed counts the sounds rendered so far, so a sound depends on when it first
            // turns up; an added note can change the ones after it.
            Rng rng(plan.seed * 1000003u + played.size());
            found = played.emplace(key, std::vector<float>()).first;
            make(rng, found->second);
        }
        return found->second;
    };
    int strumSlot = -1, strumRank = 0;
    Part strumPart = Part::Chords;
    for (size_t i = 0; i < score.events.size(); ++i) {
        const Event& e = score.events[i];
        // A velocity of 0.7 gives 11.2, so level 11, and is played as 0.6875. The sound is made
        // from this rounded value, not the event's own, because events of one level share the
        // samples.
        const int level = std::clamp(int(std::lround(e.velocity * 16)), 1, 16);
        const float velocity = level / 16.0f;
        const std::vector<float>* samples = nullptr;
        long long at = frameOf(e.slot);
        float gain, pan, roomSend, echoSend;
        if (e.part == Part::Drums) {
            const DrumLine& use = e.fill ? plan.fill[size_t(e.line)] : plan.grooves[size_t(e.groove)][size_t(e.line)];
            // Drum keys are negative, -1 for drum 0, to keep them apart from the voices' keys in
            // the same map. The take comes from the event's index.
            samples = &render({-1 - int(use.drum), level, int(i % 3), 0},
                              [&](Rng& rng, std::vector<float>& out) { RenderDrum(use.drum, velocity, rng, out); });
            gain = use.gain;
            pan = use.pan;
            roomSend = use.room;
            echoSend = 0.0f;
        } else {
            const PartPlan& part = PartOf(plan, e.part);
            // Equal temperament around note 69 at 440 Hz: twelve notes up, 81, gives 880 Hz.
            const double hz = 440.0 * std::pow(2.0, (e.midi - 69) / 12.0);
            // A note is held for 92 percent of its length, which leaves a short gap before one
            // that follows directly.
            const double gate = e.slots * slotSeconds * 0.92;
            // Whatever shapes the sound must be in the key or fixed for the song: pitch follows
            // from the note number and the gate from its slots. Gain and pan are applied when
            // mixing, so parts with the same voice can share samples.
            samples = &render({int(part.voice), level, e.midi, e.slots}, [&](Rng& rng, std::vector<float>& out) {
                RenderTone(part.voice, hz, gate, velocity, rng, out);
            });
            gain = part.gain;
            pan = part.pan;
            roomSend = part.room;
            echoSend = part.echo;
            // Played by hand: a little early or late; chords on a plucked voice strummed.
            at += std::llround(humane.Signed() * 0.004 * kRate);
            if (e.part == Part::Chords || e.part == Part::Pad) {
                // Counts the notes of one chord: same slot and same part as the last chord or pad
                // note. It needs them to follow one another in the score, though melody or bass
                // notes between them do no harm. The third note has rank 2 and comes 28 ms late.
                strumRank = e.slot == strumSlot && e.part == strumPart ? strumRank + 1 : 0;
                strumSlot = e.slot;
                strumPart = e.part;
                if (part.voice == Voice::Pluck)
                    at += std::llround(strumRank * 0.014 * kRate);
            }
        }
        // A shift can put the first note before zero, and C++ would keep the remainder negative.
        // Adding the length first wraps it: -50 in a loop of 1000 frames becomes 950. A score with
        // events must have a length above zero.
        const size_t start = size_t((at % (long long)frames + (long long)frames) % (long long)frames);
        out.mix.Add(*samples, start, gain, pan);
        if (roomSend > 0)
            room.Add(*samples, start, gain * roomSend);
        if (echoSend > 0)
            echo.Add(*samples, start, gain * echoSend);
    }
    // Both effects run once all notes are in their sends, and before the loudness is measured, so
    // the gain below takes them into account. The echo's delay follows the tempo: 0.75 beats at
    // 120 BPM is 0.375 seconds.
    ApplyEcho(echo, out.mix, plan.echoBeats * 60.0 / plan.bpm, plan.echoFeedback, 1.0f);
    ApplyRoom(room, out.mix, plan.roomSize, 0.4f, 3.0f);

    // The peak starts just above zero so that a silent song does not divide by zero below.
    double sum = 0, peak = 1e-9;
    for (size_t i = 0; i < frames; ++i) {
        sum += double(out.mix.left[i]) * out.mix.left[i] + double(out.mix.right[i]) * out.mix.right[i];
        peak = std::max({peak, double(std::fabs(out.mix.left[i])), double(std::fabs(out.mix.right[i]))});
    }
    const double rms = std::sqrt(sum / (2.0 * double(std::max<size_t>(frames, 1))));
    // The smaller gain wins, so the ceiling holds even if the song stays quieter than the target.
    // With an RMS of 0.08 and a peak of 0.5 the choices are 2.0 and 1.4; 1.4 is used and the peak
    // lands on 0.7.
    const double gain = std::min(kTargetRms / std::max(rms, 1e-9), kCeiling / peak);
    for (size_t i = 0; i < frames; ++i) {
        out.mix.left[i] = float(out.mix.left[i] * gain);
        out.mix.right[i] = float(out.mix.right[i] * gain);
    }
    out.peak = peak * gain;
    return out;
}

// The encoder's entry points in one table. The builder links none of the framework's
// audio, so these are libvorbis's own: the game's fixed-point decoder, whose functions
// carry the same names over different structures, is never in this program.
struct VorbisApi {
    decltype(&vorbis_info_init) info_init;
    decltype(&vorbis_info_clear) info_clear;
    decltype(&vorbis_encode_init_vbr) encode_init_vbr;
    decltype(&vorbis_comment_init) comment_init;
    decltype(&vorbis_comment_add_tag) comment_add_tag;
    decltype(&vorbis_comment_clear) comment_clear;
    decltype(&vorbis_analysis_init) analysis_init;
    decltype(&vorbis_block_init) block_init;
    decltype(&vorbis_block_clear) block_clear;
    decltype(&vorbis_dsp_clear) dsp_clear;
    decltype(&vorbis_analysis_headerout) analysis_headerout;
    decltype(&vorbis_analysis_buffer) analysis_buffer;
    decltype(&vorbis_analysis_wrote) analysis_wrote;
    decltype(&vorbis_analysis_blockout) analysis_blockout;
    decltype(&vorbis_analysis) analysis;
    decltype(&vorbis_bitrate_addblock) bitrate_addblock;
    decltype(&vorbis_bitrate_flushpacket) bitrate_flushpacket;
};

const VorbisApi& Vorbis()
{
    // The values are matched to the struct by position. Several functions have the same type,
    // info_init and info_clear among them, so a swap would still compile. The static is set up
    // once even when the song threads arrive together.
    static const VorbisApi api = {
        &vorbis_info_init,           &vorbis_info_clear,        &vorbis_encode_init_vbr,    &vorbis_comment_init,
        &vorbis_comment_add_tag,     &vorbis_comment_clear,     &vorbis_analysis_init,      &vorbis_block_init,
        &vorbis_block_clear,         &vorbis_dsp_clear,         &vorbis_analysis_headerout, &vorbis_analysis_buffer,
        &vorbis_analysis_wrote,      &vorbis_analysis_blockout, &vorbis_analysis,           &vorbis_bitrate_addblock,
        &vorbis_bitrate_flushpacket,
    };
    return api;
}

// Encodes the loop as one stereo Ogg Vorbis stream in memory: three header packets, then the audio
// in chunks, then the end mark.
std::vector<uint8_t> EncodeOgg(const LoopMix& mix, long serial, const SongPlan& plan)
{
    const VorbisApi& v = Vorbis();
    std::vector<uint8_t> bytes;
    // A page points into memory that libogg uses again, so its bytes are copied out at once.
    auto put = [&](const ogg_page& page) {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    };
    vorbis_info info;
    v.info_init(&info);
    if (v.encode_init_vbr(&info, 2, kRate, kEncoderQuality) != 0) {
        v.info_clear(&info);
        throw BuildError("the Vorbis encoder refused its settings");
    }
    vorbis_comment comment;
    v.comment_init(&comment);
    v.comment_add_tag(&comment, "TITLE", plan.mood.c_str());
    v.comment_add_tag(&comment, "BPM", std::to_string(plan.bpm).c_str());
    v.comment_add_tag(&comment, "KEY", KeyName(plan.tonic, plan.mode).c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    v.analysis_init(&dsp, &info);
    v.block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, int(serial));
    ogg_packet header, commentPacket, codePacket;
    v.analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    ogg_page page;
    // A flush forces out pages that are not yet full. Vorbis needs this here, since the audio must
    // begin on a fresh page after the headers.
    while (ogg_stream_flush(&stream, &page))
        put(page);
    const size_t frames = mix.Frames();
    size_t written = 0;
    bool ended = false;
    while (!ended) {
        // A mix of 2500 frames goes in as 1024, 1024 and 452, and then a chunk of 0 ends it.
        const size_t chunk = std::min<size_t>(1024, frames - written);
        if (chunk > 0) {
            float** buffer = v.analysis_buffer(&dsp, int(chunk));
            std::copy_n(mix.left.begin() + long(written), chunk, buffer[0]);
            std::copy_n(mix.right.begin() + long(written), chunk, buffer[1]);
            written += chunk;
        }
        // Writing 0 frames tells the encoder that the input is over, so it marks the last packet
        // as the end of the stream.
        v.analysis_wrote(&dsp, int(chunk));
        while (v.analysis_blockout(&dsp, &block) == 1) {
            v.analysis(&block, nullptr);
            v.bitrate_addblock(&block);
            ogg_packet packet;
            while (v.bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // Gives out pages only as they fill up, or when the end packet is in; the page
                // carrying the end mark stops the outer loop.
                while (ogg_stream_pageout(&stream, &page)) {
                    put(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // After the empty chunk no more input can come, so whatever is left is flushed and the
        // loop ends even if no end page was seen.
        if (chunk == 0 && !ended) {
            while (ogg_stream_flush(&stream, &page))
                put(page);
            ended = true;
        }
    }
    // Taken down in reverse order of setup: the block uses the dsp state, which in turn points to
    // info, so info goes last.
    ogg_stream_clear(&stream);
    v.block_clear(&block);
    v.dsp_clear(&dsp);
    v.comment_clear(&comment);
    v.info_clear(&info);
    return bytes;
}

// Filled in by one thread alone: bytes and a report line on success, or a message in error.
struct SongResult {
    std::vector<uint8_t> bytes;
    std::string line;
    std::string error;
};

}  // namespace

void BuildMusic(DataSet& set)
{
    std::vector<SongPlan> plans = SongPlans();
    // Sized before any thread starts, so the elements never move while threads write to them and
    // no lock is needed. The extra one at the end is for the tracker module.
    std::vector<SongResult> results(plans.size() + 1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < plans.size(); ++i)
        threads.emplace_back([&, i] {
            // An exception leaving a thread would end the whole program, so its message is kept
            // and thrown again after the join.
            try {
                const SongPlan& plan = plans[i];
                const Score score = Compose(plan);
                const Rendered song = Render(plan, score);
                results[i].bytes = EncodeOgg(song.mix, kSerialBase + long(i), plan);
                char line[200];
                // snprintf cuts a long line at 199 characters. The peak is turned into decibels:
                // 0.7 shows as -3.1.
                std::snprintf(line, sizeof line, "music: %-10s %5.1f s %3d BPM %-9s peak %5.1f dBFS %4zu KB  %s",
                              plan.file.c_str(), song.seconds, plan.bpm, KeyName(plan.tonic, plan.mode).c_str(),
                              20.0 * std::log10(song.peak), results[i].bytes.size() / 1024, plan.mood.c_str());
                results[i].line = line;
            } catch (const std::exception& e) {
                results[i].error = e.what();
            }
        });
    // The module is written from the score itself, without Render or the encoder, so its length
    // comes back through info.
    threads.emplace_back([&] {
        try {
            const SongPlan plan = TrackerPlan();
            const Score score = Compose(plan);
            TrackerInfo info;
            results.back().bytes = WriteTrackerModule(plan, score, &info);
            char line[200];
            std::snprintf(line, sizeof line, "music: %-10s %5.1f s %3d BPM %-9s %d patterns %4zu KB  %s",
                          plan.file.c_str(), info.seconds, plan.bpm, KeyName(plan.tonic, plan.mode).c_str(),
                          info.patterns, results.back().bytes.size() / 1024, plan.mood.c_str());
            results.back().line = line;
        } catch (const std::exception& e) {
            results.back().error = e.what();
        }
    });
    // All threads are joined before any result is read or error thrown; destroying a thread not
    // yet joined would end the program.
    for (auto& t : threads)
        t.join();
    // Checked before the first file is written, so one failed song leaves none of them in the set.
    // If several fail, the first in plan order is reported.
    for (const SongResult& r : results)
        if (!r.error.empty())
            throw BuildError(r.error);
    for (size_t i = 0; i < plans.size(); ++i)
        set.WriteFile("data/sound/" + plans[i].file, results[i].bytes);
    set.WriteFile("data/sound/" + TrackerPlan().file, results.back().bytes);
    // Put together after the join, so the lines come in plan order and not as the threads happen
    // to finish.
    std::string report;
    for (const SongResult& r : results)
        report += r.line + "\n";
    std::fputs(report.c_str(), stdout);
}

}  // namespace Builder
