// The rules every improved transcript goes through: time texts read as seconds, the stable id of
// a line made from a backend segment, and the splice that puts a re-transcribed window's lines in
// place of the old lines of that window. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "App/Meeting/Transcript/AudioSource.h"
#include "App/Meeting/Transcript/TranscriptionLine.h"

namespace nuvlo::meeting {

struct TranscriptTimelineSplice {
    // Lines that overlap [start, end] strictly go, the new ones join, and the whole is in time
    // order (a kept line before a new one at the same time; lines without a start last).
    static std::vector<TranscriptionLine> spliceByRange(std::vector<TranscriptionLine> existing,
                                                        std::vector<TranscriptionLine> newLines, double start,
                                                        double end);
    // A stable sort by `key`: keyed lines first in key order, lines without a key last, each as
    // they stood among equals.
    using SortKey = std::optional<double> (*)(const TranscriptionLine&);
    static void sortByKey(std::vector<TranscriptionLine>& lines, SortKey key);
    // That sort's order of two keys.
    static bool keyPrecedes(const std::optional<double>& left, const std::optional<double>& right);
    // "75.5", "01:15.5" or "1:00:00" in seconds: pieces that are no number are left out, and one
    // to three numbers remain or there is none.
    static std::optional<double> parseTimeString(std::string_view text);
    // "post-<Microphone|SystemAudio>-<start ms>-<end ms>-<speaker>": equal times, source and speaker
    // give equal ids. The times must fit whole milliseconds in 64 bits.
    static std::string deterministicSegmentID(AudioSource source, double timelineStartSeconds,
                                              double timelineEndSeconds, const std::optional<std::string>& speaker);
    // Whether a time in seconds can be written as whole milliseconds in 64 bits.
    static bool fitsMilliseconds(double seconds);

private:
    // Trimmed, lower-case, every character but letters, numbers, "-" and "_" as "-", no "-" or "_"
    // at either end; "unknown" when nothing is left.
    static std::string normalizedIDComponent(std::string_view text);
};

} // namespace nuvlo::meeting
