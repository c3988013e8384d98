// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The open tracker and the seek tracker on scripted sequences of what mpv says, with what each
// decides along the way: one script per case, its checks inline.

#include "platform/open_tracker.h"
#include "platform/seek_tracker.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quillon {
namespace {

// Feeds the open tracker and the seek tracker with scripted events, so that their decisions can be
// tested without a running player. A script is split into words, each word into an operation, an
// argument and an expected outcome, and the runner of that tracker turns the operation into a call
// or a check. The name functions translate the trackers' enums into the spelling the scripts use.
// Each script starts with a new tracker, and its words act strictly from left to right, so a check
// sees the effect of the words before it. A word no runner knows fails the test and ends that
// script.
std::vector<std::string> words(const std::string& script) {
    std::istringstream in(script);
    std::vector<std::string> result;
    // Any run of white space separates two words. A script written as several string pieces
    // therefore needs a space at each seam, or the last word of one piece and the first of the
    // next would become one unknown word.
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

// "op", "op:arg", "op>expected" or "op:arg>expected".
struct Word {
    // An empty arg or expected means that the word had none, so "op>" cannot be told from "op".
    std::string op, arg, expected;
};

// Cuts at '>' before ':', so that the argument does not swallow the outcome: "tick:60>open" first
// gives expected "open" and leaves "tick:60", which then gives arg "60" and op "tick". A word with
// neither sign is all op.
Word split(const std::string& word) {
    Word w;
    std::string rest = word;
    if (const auto gt = rest.find('>'); gt != std::string::npos) {
        w.expected = rest.substr(gt + 1);
        rest = rest.substr(0, gt);
    }
    if (const auto colon = rest.find(':'); colon != std::string::npos) {
        w.arg = rest.substr(colon + 1);
        rest = rest.substr(0, colon);
    }
    w.op = rest;
    return w;
}

int times(const Word& w) {
    // A missing number means once. An argument that is not a number makes std::stoi throw, so a
    // mistyped count does not pass unnoticed.
    return w.arg.empty() ? 1 : std::stoi(w.arg);
}

// ---- The seek tracker ----

const char* name(SeekTracker::State state) {
    // There is no default label, so a compiler that warns about switches can point at an
    // enumerator without a name here. Such a state would come out as "?", which no script expects.
    switch (state) {
    case SeekTracker::State::idle:
        return "idle";
    case SeekTracker::State::sent:
        return "sent";
    case SeekTracker::State::accepted:
        return "accepted";
    case SeekTracker::State::accepted_drawn:
        return "accepted_drawn";
    case SeekTracker::State::finished:
        return "finished";
    case SeekTracker::State::finished_placed:
        return "finished_placed";
    case SeekTracker::State::arrived:
        return "arrived";
    case SeekTracker::State::position_asked:
        return "position_asked";
    case SeekTracker::State::position_known:
        return "position_known";
    case SeekTracker::State::released:
        return "released";
    case SeekTracker::State::released_done:
        return "released_done";
    }
    return "?";
}

const char* name(SeekTracker::Next next) {
    // These are the short words that follow "step>" in the scripts, not the enumerators' own
    // names: nothing is "none" and ask_position is "ask".
    switch (next) {
    case SeekTracker::Next::nothing:
        return "none";
    case SeekTracker::Next::ask_position:
        return "ask";
    case SeekTracker::Next::report:
        return "report";
    }
    return "?";
}

struct SeekCase {
    const char* what;
    // start, start-first (no frame of the file drawn yet), from-end, accept, refuse,
    // accept-old (the reply to the seek before), restart, frame, pos, nopos,
    // read / read-fail / read-old (the answer to ask), tick[:n], reported, reset;
    // step>ask|report|none; checks: holds, free, landed, unlanded, play-held, play-free,
    // state:<name>.
    const char* script;
};

void run_seek_script(const SeekCase& c) {
    SeekTracker seek;
    const auto words_of = words(c.script);
    for (std::size_t i = 0; i < words_of.size(); ++i) {
        const Word w = split(words_of[i]);
        // Built before the word acts, so a failure message shows the state the word found, not the
        // one it led to. Words are counted from 1.
        const std::string where = std::string(c.what) + ", word " + std::to_string(i + 1) + " (" +
                                  words_of[i] + "), state " + name(seek.state());
        // Replies carry the number current_seek() has at that moment, and the "-old" words use one
        // less, which is the seek before once a script has started a second one. "read" must be
        // taken, while "read-fail" and "read-old" must be turned down. An outcome after '>' is
        // looked at for "step" alone; on another word it would go unchecked here.
        if (w.op == "start")
            seek.start(42, false);
        else if (w.op == "start-first")
            seek.start(42, true);
        else if (w.op == "from-end")
            seek.mark_restart_from_end();
        else if (w.op == "accept")
            seek.command_replied(seek.current_seek(), true);
        else if (w.op == "refuse")
            seek.command_replied(seek.current_seek(), false);
        else if (w.op == "accept-old")
            seek.command_replied(seek.current_seek() - 1, true);
        else if (w.op == "restart")
            seek.playback_restarted();
        else if (w.op == "frame")
            seek.frame_drawn();
        else if (w.op == "pos" || w.op == "nopos")
            seek.position_changed(w.op == "pos");
        else if (w.op == "read")
            EXPECT_TRUE(seek.position_read(seek.current_seek(), true)) << where;
        else if (w.op == "read-fail")
            EXPECT_FALSE(seek.position_read(seek.current_seek(), false)) << where;
        else if (w.op == "read-old")
            EXPECT_FALSE(seek.position_read(seek.current_seek() - 1, true)) << where;
        else if (w.op == "tick")
            for (int n = times(w); n > 0; --n)
                seek.tick();
        else if (w.op == "reported")
            seek.reported();
        else if (w.op == "reset")
            seek.reset();
        else if (w.op == "step")
            EXPECT_STREQ(name(seek.next_step()), w.expected.c_str()) << where;
        else if (w.op == "holds")
            EXPECT_TRUE(seek.holds_position()) << where;
        else if (w.op == "free")
            EXPECT_FALSE(seek.holds_position()) << where;
        else if (w.op == "landed")
            EXPECT_TRUE(seek.landed_in_place()) << where;
        else if (w.op == "unlanded")
            EXPECT_FALSE(seek.landed_in_place()) << where;
        else if (w.op == "play-held")
            EXPECT_TRUE(seek.holds_play_state()) << where;
        else if (w.op == "play-free")
            EXPECT_FALSE(seek.holds_play_state()) << where;
        else if (w.op == "state")
            EXPECT_STREQ(name(seek.state()), w.arg.c_str()) << where;
        else
            FAIL() << "unknown word in " << where;
    }
}

// Several of the questions asked here are not free of effects: the answers of landed_in_place()
// and holds_play_state() change with the number of times they are asked. Adding or removing an
// "unlanded" or "play-held" word can therefore change what a later word sees.
TEST(SeekTracker, FollowsEachSequenceOfWhatMpvSays) {
    // The counts sit right at the limits. After "restart", "tick:10" still holds the position and
    // the eleventh tick frees it; without a restart, 120 ticks hold and the next one frees. In the
    // slow seek, the 100 ticks before "restart" do not use up the grace, as ten more still hold.
    // Ten "play-held" checks pass after a refusal and the eleventh question gets "play-free".
    // After a release without a new frame, three "unlanded" answers come before "landed".
    const SeekCase cases[] = {
        {"frame after the done notice, a position since",
         "start holds accept holds restart pos holds frame step>report free reported "
         "state:idle"},
        {"frame after the done notice, no position since: asked for",
         "start accept restart frame step>ask holds tick:200 holds read step>report"},
        {"the picture arrives before the done notice",
         "start accept frame holds state:accepted_drawn restart step>ask pos step>report"},
        {"positions before the done notice are the target's, not the frame's",
         "start accept pos restart frame step>ask"},
        {"a position that vanished after the done notice is no position",
         "start accept restart pos nopos frame step>ask"},
        {"a frame drawn before mpv accepted is the frame before the seek",
         "start frame accept restart step>none holds state:finished"},
        {"the done notice before the reply belongs to another seek",
         "start restart accept state:accepted holds"},
        {"no new frame (a redraw of the old one): held until the grace is over",
         "start accept restart tick:10 holds state:finished tick free state:released_done "
         "unlanded unlanded unlanded landed"},
        {"never done: let go after the long limit, and never reported in place",
         "start accept tick:120 holds tick free state:released unlanded unlanded unlanded "
         "unlanded unlanded"},
        {"a slow seek waits past the grace until mpv is done",
         "start accept tick:100 holds restart tick:10 holds frame step>ask"},
        {"refused by mpv", "start refuse free state:released unlanded unlanded unlanded unlanded"},
        {"a second seek while one is in flight: the first's replies are ignored",
         "start accept start accept-old state:sent restart state:sent accept restart frame "
         "step>ask read-old state:position_asked read step>report"},
        {"a new seek while the position of one is asked",
         "start accept restart frame step>ask start read-old state:sent holds"},
        {"no answer to the question: reported when mpv moves",
         "start accept restart frame step>ask read-fail free state:released_done"},
        {"the file's first frame is not the seek's",
         "start-first accept restart frame state:finished frame step>ask"},
        {"a report nobody made goes out at the next chance",
         "start accept restart pos frame step>report state:released_done free"},
        {"play from the end waits for the restart's position",
         "start from-end play-held accept restart play-held frame step>ask play-held read "
         "step>report reported play-free"},
        {"play from the end that never moves lets the play state go after a grace",
         "start from-end refuse play-held play-held play-held play-held play-held play-held "
         "play-held play-held play-held play-held play-free"},
        {"another file: the seek is forgotten", "start accept reset free state:idle step>none"},
    };
    // A failed check or an unknown word ends at most its own script, since FAIL() returns from the
    // runner alone; the cases after it still run.
    for (const SeekCase& c : cases)
        run_seek_script(c);
}

// ---- The open tracker ----

const char* name(OpenTracker::Step step) {
    // The short words for outcomes after '>': read_facts is "read" and count_frames is "count".
    // The word "open" also names a stage, and the type of the argument decides which overload is
    // called.
    switch (step) {
    case OpenTracker::Step::nothing:
        return "none";
    case OpenTracker::Step::read_facts:
        return "read";
    case OpenTracker::Step::count_frames:
        return "count";
    case OpenTracker::Step::open:
        return "open";
    case OpenTracker::Step::fail:
        return "fail";
    }
    return "?";
}

const char* name(OpenTracker::Stage stage) {
    // Spelled like the enumerators, because the scripts compare these names with the text after
    // "stage:". A renamed stage has to be changed in the scripts as well.
    switch (stage) {
    case OpenTracker::Stage::idle:
        return "idle";
    case OpenTracker::Stage::preloading:
        return "preloading";
    case OpenTracker::Stage::preload_refused:
        return "preload_refused";
    case OpenTracker::Stage::loading:
        return "loading";
    case OpenTracker::Stage::reading_facts:
        return "reading_facts";
    case OpenTracker::Stage::counting:
        return "counting";
    case OpenTracker::Stage::awaiting_frame:
        return "awaiting_frame";
    case OpenTracker::Stage::open:
        return "open";
    case OpenTracker::Stage::failed:
        return "failed";
    }
    return "?";
}

struct OpenCase {
    const char* what;
    // open, preload, takeover, resume, reply:<entry>|reply:none, reply-old:<entry>,
    // started:<entry>, loaded, ended:<entry>, duration, fps, fact-old, counted, frame,
    // tick[:n], fail; a step's outcome after '>'; checks: stage:<name>, may-preload,
    // no-preload, first-pending, first-drawn.
    const char* script;
};

void run_open_script(const OpenCase& c) {
    OpenTracker opening;
    const auto words_of = words(c.script);
    for (std::size_t i = 0; i < words_of.size(); ++i) {
        const Word w = split(words_of[i]);
        const std::string where = std::string(c.what) + ", word " + std::to_string(i + 1) + " (" +
                                  words_of[i] + "), stage " + name(opening.stage());
        // Stays empty for words whose call gives no step, such as "open", "takeover", "started"
        // and the checks. The end of the loop uses this to tell "no step was given" from "the step
        // was nothing".
        std::optional<OpenTracker::Step> step;
        if (w.op == "open")
            opening.begin_open();
        else if (w.op == "preload")
            opening.begin_preload();
        else if (w.op == "takeover")
            opening.take_over_preload();
        else if (w.op == "resume")
            step = opening.resume();
        else if (w.op == "reply" || w.op == "reply-old") {
            // The "-old" form answers the load before the current one, so it makes sense after a
            // second "open" or "preload". The number is unsigned, and taking one from zero would
            // wrap round to a huge value.
            const std::uint64_t load = opening.current_load() - (w.op == "reply-old" ? 1 : 0);
            // "reply:none" passes no playlist entry, which is how a refused load looks to the
            // tracker; "reply:7" passes entry 7, and later "started:7" and "ended:7" refer to the
            // same entry.
            step = opening.load_replied(load, w.arg == "none" ? std::nullopt
                                                              : std::optional(std::stoll(w.arg)));
        } else if (w.op == "started")
            opening.file_started(std::stoll(w.arg));
        else if (w.op == "loaded")
            step = opening.file_loaded();
        else if (w.op == "ended")
            step = opening.file_ended(std::stoll(w.arg));
        else if (w.op == "duration" || w.op == "fps" || w.op == "fact-old") {
            // "fact-old" is sent as a frame rate just like "fps"; the load number alone sets them
            // apart.
            const auto fact =
                w.op == "duration" ? OpenTracker::Fact::duration : OpenTracker::Fact::frame_rate;
            const std::uint64_t load = opening.current_load() - (w.op == "fact-old" ? 1 : 0);
            // The same value serves as duration and as frame rate, because the scripts test when
            // facts arrive and for which load, not what they say.
            step = opening.fact_read(load, fact, 30.0);
        } else if (w.op == "counted")
            step = opening.frames_counted();
        else if (w.op == "frame")
            step = opening.frame_drawn();
        else if (w.op == "tick") {
            // Every tick before the last must give no step, and the last one is left to the common
            // check below. "tick:60" thus checks 59 ticks here and the sixtieth there, all for
            // "none", and a following "tick>open" is the sixty-first. Even "tick:0" would tick
            // once, unlike in the seek runner.
            for (int n = times(w); n > 1; --n)
                EXPECT_STREQ(name(opening.tick()), "none") << where;
            step = opening.tick();
        } else if (w.op == "fail")
            opening.fail();
        else if (w.op == "stage")
            EXPECT_STREQ(name(opening.stage()), w.arg.c_str()) << where;
        else if (w.op == "may-preload")
            EXPECT_TRUE(opening.may_preload()) << where;
        else if (w.op == "no-preload")
            EXPECT_FALSE(opening.may_preload()) << where;
        else if (w.op == "first-pending")
            EXPECT_TRUE(opening.first_frame_pending()) << where;
        else if (w.op == "first-drawn")
            EXPECT_FALSE(opening.first_frame_pending()) << where;
        else
            FAIL() << "unknown word in " << where;
        // A step that the script does not mention must be "none", so an unexpected decision fails
        // without being asked about. The other way round, an outcome written after a word that
        // gives no step is reported as a mistake in the script instead of being passed over.
        if (step)
            EXPECT_STREQ(name(*step), w.expected.empty() ? "none" : w.expected.c_str()) << where;
        else
            EXPECT_TRUE(w.expected.empty()) << "no step to check in " << where;
    }
}

// Opening waits for several things that may come in different orders. Reading the facts needs both
// the reply and the loaded file, whichever is later; counting needs both facts; opening needs the
// count and a first frame, or enough ticks in place of the frame.
TEST(OpenTracker, FollowsEachSequenceOfWhatMpvSays) {
    // Where a stale event must be ignored, the words after it prove it. In "loaded>read fact-old
    // duration fps>count", a frame rate taken from the old load would make "duration" complete the
    // pair and give "count" one word too early, where "none" is expected. In the silent preload,
    // "ended:2" names another entry than 3 and leaves the stage at preloading; its "frame" is
    // remembered, so "counted" opens the file after the takeover with no further frame.
    const OpenCase cases[] = {
        {"reply, load, facts, then the first frame",
         "may-preload open no-preload stage:loading reply:7 started:7 loaded>read duration "
         "fps>count counted first-pending stage:awaiting_frame frame>open stage:open "
         "first-drawn frame"},
        {"the first frame drawn before the count: open at once",
         "open reply:7 started:7 loaded>read frame fps duration>count counted>open"},
        {"the file's events before the reply to its load", "open started:7 loaded reply:7>read"},
        {"a file that never draws a frame opens after the wait",
         "open reply:7 started:7 loaded>read duration fps>count counted tick:60 "
         "stage:awaiting_frame tick>open"},
        {"an open that fails (mpv ends the file with an error)",
         "open reply:7 started:7 ended:7>fail"},
        {"a load mpv refuses (no playlist entry)", "open reply:none>fail"},
        {"a file that ends while open: closed", "open reply:7 started:7 loaded>read duration "
                                                "fps>count frame counted>open ended:7>fail"},
        {"the latest open wins: the earlier load's reply, end and facts are ignored",
         "open reply:7 started:7 loaded>read open reply-old:7 ended:7 fact-old "
         "stage:loading reply:8 started:8 loaded>read fact-old duration fps>count"},
        {"a frame of the file before is not the first frame of the next",
         "open reply:7 started:7 loaded>read frame open first-pending reply:8 started:8 "
         "loaded>read duration fps>count counted stage:awaiting_frame"},
        {"a preload is silent until its open takes it over, and keeps its first frame",
         "preload no-preload reply:3 started:3 loaded frame ended:2 stage:preloading "
         "takeover stage:loading resume>read duration fps>count counted>open"},
        {"a preload taken over before mpv has loaded it", "preload takeover resume reply:3 "
                                                          "started:3 loaded>read"},
        {"a preload mpv refuses fails at its open",
         "preload reply:none stage:preload_refused takeover resume>fail"},
        {"a preload that mpv ends with an error fails at its open",
         "preload reply:3 started:3 ended:3 takeover resume>fail"},
        {"a failed open is closed for good", "open fail stage:failed reply:7 started:7 loaded"},
    };
    // Each case gets its own tracker inside the runner, so load numbers and entries such as 7 can
    // be used again without one case affecting the next.
    for (const OpenCase& c : cases)
        run_open_script(c);
}

} // namespace
} // namespace quillon
