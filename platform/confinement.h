// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Confinement by the kernel (Landlock): once started, the program may read the tutorial
// folder, the system's programs, libraries, fonts, themes and settings, and nothing else of
// the user's files; it writes only to devices, a private folder for print files and the
// sanitizer's report folder; and, where the kernel can say so, it connects to no network host.
// What has to reach outside goes through the launcher (platform/launcher.h), a process
// started before the confinement.
//
// A ruleset holds for the thread that takes it on and every thread and process it starts
// afterwards: confine before any thread exists.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillon {

// What a rule allows beneath its path. Rights a kind of file cannot have (listing a plain
// file) are left out when the rule is made.
enum class PathAccess {
    read,         // read files and list folders
    read_execute, // read, and start the programs found there
    device,       // read and write devices, and their device-specific requests
    read_write,   // read, write, create and remove files (no folders, no links)
};

struct PathRule {
    std::string path;
    PathAccess access;
    bool operator==(const PathRule&) const = default;
};

struct ConfinementPlan {
    std::vector<PathRule> paths;
    std::vector<std::uint16_t> tcp_connect_ports; // the only ports the program may connect to
};

// Looks up an environment variable; an empty text for an unset one.
using EnvironmentLookup = std::function<std::string(const char* name)>;

struct ConfinementInputs {
    std::string tutorial_folder; // the folder being played
    std::string program_file;    // the program's own executable
    std::string print_folder;    // private folder for print files; empty: none
    EnvironmentLookup environment;
};

// The paths and ports the program needs, chosen from the environment (home, XDG folders,
// X authority, display, library path, sanitizer report paths); nothing is looked up on disk.
ConfinementPlan plan_confinement(const ConfinementInputs& inputs);

// The Landlock ABI version of the running kernel; 0 where it has none or it is turned off.
int landlock_abi_version();

enum class ConfinementResult {
    files_and_network, // confined files and network connections
    files_only,        // the kernel cannot confine network connections (Landlock ABI < 4)
    unavailable,       // no Landlock: the program runs with its own checks only
    failed,            // Landlock is there but refused the ruleset
};

// Confines the calling thread, and all it starts afterwards, to the plan. Paths that do not
// exist are skipped. Never throws; says what it did.
ConfinementResult confine_to(const ConfinementPlan& plan);

// One line for the log: what the confinement came to.
std::string describe(ConfinementResult result, int abi);

} // namespace quillon
