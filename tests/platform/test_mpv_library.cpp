// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time loader of libmpv: the process's one library, however many threads ask for it
// first, and clear reasons for a library that is missing or lacks a function.

#include "platform/mpv_library.h"

#include <gtest/gtest.h>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace quillon {
namespace {

TEST(MpvLibrary, ThreadsAskingAtOnceGetTheOneLibraryOfTheProcess) {
    constexpr int thread_count = 8;
    std::latch all_there(thread_count);
    std::vector<const MpvFunctions*> tables(thread_count, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; ++i) {
        threads.emplace_back([&, i] {
            all_there.arrive_and_wait();
            tables[i] = &mpv_library();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const MpvFunctions* table : tables)
        EXPECT_EQ(table, tables.front());
    const MpvFunctions& mpv = mpv_library();
    EXPECT_EQ(&mpv, tables.front());
    // The functions are libmpv's own.
    EXPECT_STREQ(mpv.error_string(MPV_ERROR_SUCCESS), "success");
    mpv_handle* player = mpv.create();
    ASSERT_NE(player, nullptr);
    mpv.terminate_destroy(player);
}

// What the loader says when it refuses the library at path; empty when it takes it.
std::string refusal_of(const std::string& path) {
    try {
        MpvLibrary library(path);
    } catch (const VideoUnavailable& failure) {
        return failure.what();
    }
    return {};
}

TEST(MpvLibrary, ALibraryWithoutAFunctionIsRefusedNamingTheFunction) {
    const std::string path = QUILLON_FAKE_LIBMPV_DIR "/incomplete/libmpv.so.2";
    EXPECT_EQ(refusal_of(path), path + " has no function mpv_render_context_render");
}

TEST(MpvLibrary, AMissingLibraryIsRefusedWithTheLoadersReason) {
    const std::string path = QUILLON_FAKE_LIBMPV_DIR "/nowhere/libmpv.so.2";
    const std::string text = refusal_of(path);
    EXPECT_EQ(text.rfind("cannot load " + path + ": ", 0), 0u) << text;
    EXPECT_NE(text.find("No such file"), std::string::npos) << text;
}

TEST(MpvLibrary, ACompleteLibraryGivesEveryFunction) {
    const MpvLibrary library(QUILLON_FAKE_LIBMPV_DIR "/no_player/libmpv.so.2");
    const MpvFunctions& f = library.functions();
    EXPECT_EQ(f.create(), nullptr); // the fake's own answer
    EXPECT_STREQ(f.error_string(0), "broken");
    EXPECT_NE(f.render_context_render, nullptr);
}

} // namespace
} // namespace quillon
