#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
"""Our player side by side with the mpv command-line player (mpv --vo=x11 --ao=null), both on
one private Xvfb, on videos made here with ffmpeg. For each video and player, three runs (the
median is reported) of: start to first frame, CPU over 20 s of 1x playback, resident memory
while playing, frames dropped or delayed at 1x (libmpv's counters, mpv's own for mpv), then
CPU over 10 s paused. Prints each figure with the ratio ours / mpv.

Usage: compare_with_mpv.py <build folder>
Environment: QUILLON_BENCH_RUNS (3), QUILLON_BENCH_PLAY_SECONDS (20),
QUILLON_BENCH_PAUSED_SECONDS (10), QUILLON_BENCH_VIDEOS (a word of the names to keep, e.g.
"1080"), QUILLON_BENCH_PERF=1 (records the first run of ours while playing with perf and
prints the top entries).
"""

import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

SOURCE_FOLDER = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
RUNS = int(os.environ.get("QUILLON_BENCH_RUNS", "3"))
PLAY_SECONDS = float(os.environ.get("QUILLON_BENCH_PLAY_SECONDS", "20"))
PAUSED_SECONDS = float(os.environ.get("QUILLON_BENCH_PAUSED_SECONDS", "10"))
SETTLE_SECONDS = 1.5
VIDEO_SECONDS = int(PLAY_SECONDS + PAUSED_SECONDS + 20)
START_TIMEOUT = 60.0

# name, file, kind of bench/make-bench-video.sh, which makes them.
VIDEOS = [
    ("640x400 10 fps MJPEG", "mjpeg-640x400-10fps.avi", "mjpeg-640x400"),
    ("1920x1080 30 fps H.264", "h264-1920x1080-30fps.avi", "h264-1080p"),
    # A still desktop with a small moving window, a keyframe every 20 s, as screen
    # recorders make them.
    ("1280x720 15 fps screen capture", "screen-1280x720-15fps.avi", "screen-720p"),
]


def log(text):
    print(text, flush=True)


def make_video(folder, name, kind):
    path = os.path.join(folder, name)
    subprocess.run(["bash", os.path.join(SOURCE_FOLDER, "bench", "make-bench-video.sh"), kind,
                    path, str(VIDEO_SECONDS)], check=True)
    return path


class Xvfb:
    """An X server of its own; -displayfd picks a free display number."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1200x24",
             "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def environment(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env["QT_QPA_PLATFORM"] = "xcb"
        return env

    def close(self):
        self.process.terminate()
        self.process.wait(10)


class LineWatcher:
    """Reads a process's output on a thread and keeps each line with the time it came."""

    def __init__(self, stream):
        self.lines = []
        self.condition = threading.Condition()
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for raw in stream:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            with self.condition:
                self.lines.append((time.monotonic(), line))
                self.condition.notify_all()

    def wait_for(self, text, timeout):
        deadline = time.monotonic() + timeout
        with self.condition:
            while True:
                for when, line in self.lines:
                    if text in line:
                        return when
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.condition.wait(left)

    def last(self, prefix):
        with self.condition:
            for _, line in reversed(self.lines):
                if line.startswith(prefix):
                    return line
        return None

    def tail(self, count=15):
        with self.condition:
            return "\n".join(line for _, line in self.lines[-count:])


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def measure_cpu(pid, seconds, rss_samples=None):
    """Share of one core used over `seconds`, sampling resident memory on the way."""
    start_cpu, start = cpu_seconds(pid), time.monotonic()
    while time.monotonic() - start < seconds:
        time.sleep(min(0.5, seconds - (time.monotonic() - start)) if seconds > 0 else 0)
        if rss_samples is not None:
            rss_samples.append(resident_mb(pid))
    return (cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)


class Perf:
    def __init__(self, pid, output):
        self.output = output
        self.process = subprocess.Popen(
            ["perf", "record", "-g", "-o", output, "-p", str(pid)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def report(self):
        self.process.send_signal(signal.SIGINT)
        self.process.wait(30)
        return "\n".join(self._top("dso", 8) + self._top("dso,symbol", 15))

    def _top(self, keys, count):
        result = subprocess.run(
            ["perf", "report", "-i", self.output, "--stdio", "--no-children", "--sort", keys,
             "-g", "none"], capture_output=True, text=True)
        rows = [line.rstrip(" -") for line in result.stdout.splitlines()
                if line.strip() and not line.startswith("#")]
        return [f"    by {keys}:"] + rows[:count]


class OurPlayer:
    name = "ours"

    def __init__(self, build, xvfb, video, work):
        self.xvfb = xvfb
        folder = os.path.join(work, "tutorial")
        os.makedirs(folder, exist_ok=True)
        shutil.copyfile(video, os.path.join(folder, "video_video.avi"))
        # One note at frame 0, so that nothing stops the playback; the demo's companion page.
        with open(os.path.join(folder, "video_notes.htm"), "w") as notes:
            notes.write("<html><head><title>Benchmark</title></head><body>"
                        "<p><a name=\"00000_0\">Benchmark</a></p></body></html>\n")
        shutil.copyfile(os.path.join(SOURCE_FOLDER, "demo", "video_no_codec.htm"),
                        os.path.join(folder, "video_no_codec.htm"))
        env = xvfb.environment()
        env["QUILLON_PLAYBACK_STATS"] = "1"
        self.started = time.monotonic()
        self.process = subprocess.Popen(
            [os.path.join(build, "quillon-video"), folder], env=env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.output = LineWatcher(self.process.stderr)
        self.window = None

    def first_frame(self):
        shown = self.output.wait_for("quillon-stats first-frame", START_TIMEOUT)
        return None if shown is None else shown - self.started

    def _xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.xvfb.environment(),
                              capture_output=True, text=True, timeout=10).stdout.strip()

    def _caption(self):
        return self._xdotool("getwindowname", self.window) if self.window else ""

    def _toggle(self, want_playing):
        if not self.window:
            found = self._xdotool("search", "--onlyvisible", "--name", "^    Quillon  video")
            self.window = found.splitlines()[0] if found else None
        self._xdotool("windowfocus", "--sync", self.window)
        self._xdotool("key", "space")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if ("playing" in self._caption()) == want_playing:
                return
            time.sleep(0.05)
        raise RuntimeError(f"the player did not {'play' if want_playing else 'pause'}: "
                           f"caption {self._caption()!r}")

    def play(self):
        self._toggle(True)

    def pause(self):
        self._toggle(False)

    def frame_counters(self):
        line = self.output.last("quillon-stats frames")
        if not line:
            return None
        values = dict(part.split("=") for part in line.split()[2:])
        return (int(values["dropped"]) + int(values["decoder-dropped"]), int(values["delayed"]))

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class MpvPlayer:
    name = "mpv"

    def __init__(self, build, xvfb, video, work):
        self.socket_path = os.path.join(work, "mpv.socket")
        self.started = time.monotonic()
        self.process = subprocess.Popen(
            ["mpv", "--no-config", "--vo=x11", "--ao=null", "--pause", "--keep-open=yes",
             "--input-ipc-server=" + self.socket_path, "--msg-level=all=error,cplayer=v",
             "--term-status-msg=", video],
            env=xvfb.environment(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT)
        self.output = LineWatcher(self.process.stdout)
        self.connection = None
        self.request = 0

    def first_frame(self):
        shown = self.output.wait_for("first video frame after restart shown", START_TIMEOUT)
        return None if shown is None else shown - self.started

    def _command(self, *command):
        if self.connection is None:
            self.connection = socket.socket(socket.AF_UNIX)
            self.connection.connect(self.socket_path)
            self.connection.settimeout(10)
            self.replies = self.connection.makefile("rb")
        self.request += 1
        self.connection.sendall(
            json.dumps({"command": list(command), "request_id": self.request}).encode() + b"\n")
        while True:
            reply = json.loads(self.replies.readline())
            if reply.get("request_id") == self.request:
                return reply.get("data")

    def play(self):
        self._command("set_property", "pause", False)

    def pause(self):
        self._command("set_property", "pause", True)

    def frame_counters(self):
        dropped = (self._command("get_property", "frame-drop-count") or 0) + \
            (self._command("get_property", "decoder-frame-drop-count") or 0)
        return (dropped, self._command("get_property", "vo-delayed-frame-count") or 0)

    def close(self):
        if self.connection:
            self.connection.close()
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def run_once(player_type, build, xvfb, video, perf_output=None):
    with tempfile.TemporaryDirectory(prefix="quillon-bench-") as work:
        player = player_type(build, xvfb, video, work)
        try:
            first = player.first_frame()
            if first is None:
                raise RuntimeError(f"{player.name}: no first frame within {START_TIMEOUT} s\n"
                                   + player.output.tail())
            time.sleep(SETTLE_SECONDS)
            player.play()
            time.sleep(SETTLE_SECONDS)
            perf = Perf(player.process.pid, perf_output) if perf_output else None
            rss = []
            playing = measure_cpu(player.process.pid, PLAY_SECONDS, rss)
            profile = perf.report() if perf else None
            time.sleep(0.6)  # ours reports its counters at most twice a second
            dropped, delayed = player.frame_counters() or (-1, -1)
            player.pause()
            time.sleep(SETTLE_SECONDS)
            paused = measure_cpu(player.process.pid, PAUSED_SECONDS)
            return {"first": first * 1000.0, "cpu": playing * 100.0, "paused": paused * 100.0,
                    "rss": max(rss), "dropped": dropped, "delayed": delayed}, profile
        finally:
            player.close()


FIGURES = [
    ("first", "start to first frame (ms)", "{:.0f}"),
    ("cpu", "CPU at 1x (% of a core)", "{:.1f}"),
    ("paused", "CPU while paused (% of a core)", "{:.2f}"),
    ("rss", "resident memory playing (MB)", "{:.0f}"),
    ("dropped", "frames dropped at 1x", "{:.0f}"),
    ("delayed", "frames delayed at 1x", "{:.0f}"),
]


def print_table(title, results):
    log(f"\n{title}  (medians of {RUNS} runs)")
    log(f"  {'figure':34} {'ours':>9} {'mpv':>9} {'ours/mpv':>9}")
    for key, label, form in FIGURES:
        ours = statistics.median(r[key] for r in results["ours"])
        theirs = statistics.median(r[key] for r in results["mpv"])
        ratio = f"{ours / theirs:.2f}" if theirs > 0 else "-"
        log(f"  {label:34} {form.format(ours):>9} {form.format(theirs):>9} {ratio:>9}")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    for tool in ("mpv", "ffmpeg", "Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"compare_with_mpv: {tool} is missing (bench/compare-with-mpv.sh installs it)")
    videos_folder = os.path.join(build, "bench-videos")
    os.makedirs(videos_folder, exist_ok=True)
    keep = os.environ.get("QUILLON_BENCH_VIDEOS", "")
    profile_wanted = os.environ.get("QUILLON_BENCH_PERF") == "1" and shutil.which("perf")
    log(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores "
        "(figures of a loaded machine vary)")
    xvfb = Xvfb()
    try:
        for title, file_name, kind in VIDEOS:
            if keep and keep not in title:
                continue
            video = make_video(videos_folder, file_name, kind)
            results = {"ours": [], "mpv": []}
            for run in range(RUNS):
                for player_type in (OurPlayer, MpvPlayer):
                    perf_output = None
                    if profile_wanted and run == 0 and player_type is OurPlayer:
                        perf_output = os.path.join(build, f"perf-{file_name}.data")
                    figures, profile = run_once(player_type, build, xvfb, video, perf_output)
                    results[player_type.name].append(figures)
                    log(f"  {title}, run {run + 1}, {player_type.name}: " + ", ".join(
                        f"{key} {value:.2f}" for key, value in figures.items()))
                    if profile:
                        log(f"  perf, ours playing {title}:\n{profile}")
            print_table(title, results)
    finally:
        xvfb.close()


if __name__ == "__main__":
    main()
