// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Makes a new tutorial folder from a screen recording: the recording as video_video.avi
// (copied when it is an AVI video at a constant frame rate, otherwise converted to one with
// ffmpeg, with a progress line on the terminal), the starter pages video_no_codec.htm and
// video_help.htm, and a video_notes.htm with the start anchor and a sample note. Everything is
// made in a hidden folder beside the new one and renamed into place at the end: a failure or
// an interruption leaves nothing behind.

#include "platform/tutorial_folder.h"

#include <QString>
#include <QStringList>

class QTextStream;

namespace quillon {

class InterruptSignals;

// The installed starter pages: the folder holding them, or empty when there is none. It is
// looked for beside the program (../share/quillon-video when installed, share/quillon-video
// in the build folder), then in the system's data folders (XDG_DATA_DIRS).
QString starter_pages_folder(const QString& program_folder);
inline const QStringList starter_page_names = {companion::notes.toString(),
                                               companion::no_codec_page.toString(),
                                               companion::help_page.toString()};

// The frame of the skeleton's sample note for a video of frame_count frames: a few
// seconds in, never past the middle, and more than five frames after the start where the
// video allows, so that playing from the start stops at it.
int sample_note_frame(int frame_count);

struct NewTutorial {
    QString folder;         // absolute: to be made; may exist as an empty folder
    QString recording;      // absolute
    QString program_folder; // where the program lies, ending with "/"
};

// Makes the tutorial; needs a QApplication (the video is opened with the player's own video
// component to count its frames). Reports on out and err. Returns the exit status: 0 made,
// 1 not made. A signal caught by interrupts ends the work with nothing made (status 1).
int make_new_tutorial(const NewTutorial& request, InterruptSignals& interrupts, QTextStream& out,
                      QTextStream& err);

} // namespace quillon
