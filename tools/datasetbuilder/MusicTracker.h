#pragma once
// The bonus levels' tune as a tracker module (the eight-channel extended format with
// 16-bit samples and volume envelopes): the score's sixteenth notes become rows, four
// bars a pattern, played on instruments synthesised here as samples.
#include <cstdint>
#include <vector>

#include "tools/datasetbuilder/MusicScore.h"

namespace Builder::Music {

struct TrackerInfo {
    int patterns = 0;  // distinct patterns
    int orders = 0;    // entries of the order list
    double seconds = 0;
};

std::vector<uint8_t> WriteTrackerModule(const SongPlan& plan, const Score& score, TrackerInfo* info);

}  // namespace Builder::Music
