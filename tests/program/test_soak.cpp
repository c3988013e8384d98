// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// A long run of the real program on the demo tutorial (on demand: `make soak`, or
// QUILLON_SOAK_SECONDS set; skipped otherwise): playback with a seek, a note jump and a text
// size change every few seconds. Once the first five minutes (a quarter of a shorter run)
// have warmed the caches up, resident memory may grow by less than 5 % to the end, and the
// open files and threads must not creep upwards. The figures are printed.

#include "support/program_driver.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>

namespace quillon::testing {
namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double seconds = 0;
    long rss_kb = 0;
    int threads = 0;
    int files = 0;
};

std::optional<Sample> sample_process(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    Sample sample;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "VmRSS:")
            sample.rss_kb = parts[1].toLong();
        else if (parts[0] == "Threads:")
            sample.threads = parts[1].toInt();
    }
    sample.files = int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                           .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                           .size());
    return sample;
}

// The highest value in the samples taken from a time on.
template <typename Value>
Value highest_since(const std::vector<Sample>& samples, double from, Value Sample::*field) {
    Value highest{};
    for (const Sample& s : samples)
        if (s.seconds >= from)
            highest = std::max(highest, s.*field);
    return highest;
}

// The median of the samples taken from a time on (a passing peak is not a leak).
template <typename Value>
Value median_since(const std::vector<Sample>& samples, double from, Value Sample::*field) {
    std::vector<Value> values;
    for (const Sample& s : samples)
        if (s.seconds >= from)
            values.push_back(s.*field);
    if (values.empty())
        return {};
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

using Soak = ProgramTest;

TEST_F(Soak, PlaybackWithSeeksJumpsAndTextSizesKeepsMemoryFilesAndThreadsLevel) {
    const char* setting = std::getenv("QUILLON_SOAK_SECONDS");
    if (!setting)
        GTEST_SKIP() << "on demand only: make soak (or set QUILLON_SOAK_SECONDS)";
    const double duration = std::max(60.0, std::atof(setting));
    const double warm_up = std::min(300.0, duration / 4);

    ProgramFolder folder(QStringLiteral("demo"));
    folder.copy_files_of(QStringLiteral(QUILLON_BINARY_DIR "/demo-tutorial"));
    const auto program = start_open(folder);
    ASSERT_TRUE(program);
    const PlayerLayout layout(program->window_size());
    const QPoint notes(layout.client.width() - 80, layout.client.height() / 3);
    std::mt19937 random(20261217);
    const auto pick = [&](int count) {
        return std::uniform_int_distribution<int>(0, count - 1)(random);
    };

    const auto start = Clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<Sample> samples;
    double next_sample = 0;
    int rounds = 0;
    while (elapsed() < duration) {
        // Play a little, then a seek, a note jump and a text size change.
        program->key(QStringLiteral("space"));
        QThread::msleep(1500);
        const QString seeks[] = {QStringLiteral("Home"), QStringLiteral("End"),
                                 QStringLiteral("Next"), QStringLiteral("Prior"),
                                 QStringLiteral("Right")};
        if (pick(3) == 0)
            program->click(layout.slider_at(pick(101) / 100.0));
        else
            program->key(seeks[pick(int(std::size(seeks)))]);
        QThread::msleep(500);
        program->key(pick(2) == 0 ? QStringLiteral("Insert") : QStringLiteral("BackSpace"));
        QThread::msleep(500);
        program->wheel(notes, pick(2) == 0 ? 1 : -1, QStringLiteral("ctrl"));
        program->focus();
        ++rounds;
        ASSERT_TRUE(program->running()) << program->log().toStdString();
        if (elapsed() >= next_sample) {
            const auto sample = sample_process(program->process_id());
            ASSERT_TRUE(sample);
            samples.push_back(*sample);
            samples.back().seconds = elapsed();
            next_sample += 10;
            // A line a minute, so that a run cut short still tells how far it got.
            if (samples.size() % 6 == 1) {
                std::printf("soak: %5.0f s  rss %ld kB  files %d  threads %d  rounds %d\n",
                            samples.back().seconds, sample->rss_kb, sample->files, sample->threads,
                            rounds);
                std::fflush(stdout);
            }
        }
    }

    const Sample last = samples.back();
    // The level after the warm-up: the highest of its first minute.
    const double base_from = warm_up, base_to = warm_up + 60;
    std::vector<Sample> base;
    for (const Sample& s : samples)
        if (s.seconds >= base_from && s.seconds < base_to)
            base.push_back(s);
    ASSERT_FALSE(base.empty());
    const long base_rss = highest_since(base, 0, &Sample::rss_kb);
    const int base_files = highest_since(base, 0, &Sample::files);
    const int base_threads = highest_since(base, 0, &Sample::threads);
    const double end_from = duration - std::min(300.0, duration / 4);
    const long end_rss = median_since(samples, end_from, &Sample::rss_kb);
    const int end_files = median_since(samples, end_from, &Sample::files);
    const int end_threads = median_since(samples, end_from, &Sample::threads);

    std::printf("soak: %.0f s, %d rounds; first sample rss %ld kB; after warm-up rss %ld kB, "
                "%d files, %d threads; at the end rss %ld kB (%+.2f %%), %d files, %d "
                "threads; last rss %ld kB; highest rss %ld kB\n",
                last.seconds, rounds, samples.front().rss_kb, base_rss, base_files, base_threads,
                end_rss, 100.0 * double(end_rss - base_rss) / double(base_rss), end_files,
                end_threads, last.rss_kb, highest_since(samples, 0, &Sample::rss_kb));
    EXPECT_LT(double(end_rss), double(base_rss) * 1.05);
    EXPECT_LE(end_files, base_files);
    EXPECT_LE(end_threads, base_threads);
}

} // namespace
} // namespace quillon::testing
