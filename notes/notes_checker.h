// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The notes checker for tutorial authors: reads a tutorial folder the way the player does
// (the same decoding, anchor list, note index and link rules) and lists every problem it
// finds, one per line, as "FILE:LINE: message" so that editors can jump to it.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QTextStream;

namespace quillon {

struct NotesProblem {
    QString file; // full path
    int line = 1;
    QString message;
};

// "FILE:LINE: message".
QString problem_line(const NotesProblem& problem);

// What the checker knows of the video: its frame count, or nothing when it could not be
// opened (frames are then not checked against it).
struct VideoFacts {
    bool present = false;
    std::optional<std::uint32_t> frame_count;
    // Why the player would not play it, as the player tells the user (empty: no reason known).
    QString failure;
};

// Checks the pages the notes window shows (the notes, the page shown while the video
// opens, and every page reached from them by "_" links), the companion pages and the video.
// folder ends with "/". Problems of the folder as a whole (companion pages and files, the
// video) come first, then each page's in the order of its lines, the pages in the order the
// player reaches them.
std::vector<NotesProblem> check_tutorial(const QString& folder, const VideoFacts& video);

// The lines (from 1) holding bytes that are not valid in the encoding the page was decoded
// with (its BOM, its META charset, else Windows-1252), each once. Sixteen-bit pages have
// none: every byte pair decodes.
std::vector<int> lines_with_invalid_bytes(const QByteArray& bytes, const QByteArray& encoding);

// Runs the check of the folder, writing the problems to out and failures to err. The
// frame counter opens the video (it may throw) and says what it found. Returns the exit status: 0
// no problems, 1 problems found, 2 the folder could not be checked.
struct VideoOpening {
    std::optional<std::uint32_t> frame_count;
    QString failure;
};
using FrameCounter = std::function<VideoOpening(const QString& video_path)>;
int run_notes_check(const QString& folder, const FrameCounter& count_frames, QTextStream& out,
                    QTextStream& err);

} // namespace quillon
