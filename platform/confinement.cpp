// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/confinement.h"

#include <fcntl.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quillon {

namespace {

// The kernel's Landlock interface, written out here: the system's header may be older than
// the kernel the program runs on.
namespace landlock {
constexpr std::uint64_t execute = 1ULL << 0;
constexpr std::uint64_t write_file = 1ULL << 1;
constexpr std::uint64_t read_file = 1ULL << 2;
constexpr std::uint64_t read_dir = 1ULL << 3;
constexpr std::uint64_t remove_dir = 1ULL << 4;
constexpr std::uint64_t remove_file = 1ULL << 5;
constexpr std::uint64_t make_char = 1ULL << 6;
constexpr std::uint64_t make_dir = 1ULL << 7;
constexpr std::uint64_t make_reg = 1ULL << 8;
constexpr std::uint64_t make_sock = 1ULL << 9;
constexpr std::uint64_t make_fifo = 1ULL << 10;
constexpr std::uint64_t make_block = 1ULL << 11;
constexpr std::uint64_t make_sym = 1ULL << 12;
constexpr std::uint64_t refer = 1ULL << 13;     // ABI 2
constexpr std::uint64_t truncate = 1ULL << 14;  // ABI 3
constexpr std::uint64_t ioctl_dev = 1ULL << 15; // ABI 5
constexpr std::uint64_t bind_tcp = 1ULL << 0;   // ABI 4, network
constexpr std::uint64_t connect_tcp = 1ULL << 1;

constexpr unsigned create_ruleset_version = 1U << 0;
constexpr int rule_path_beneath = 1;
constexpr int rule_net_port = 2;

struct RulesetAttr {
    std::uint64_t handled_access_fs;
    std::uint64_t handled_access_net; // ABI 4
};

struct __attribute__((packed)) PathBeneathAttr {
    std::uint64_t allowed_access;
    std::int32_t parent_fd;
};

struct NetPortAttr {
    std::uint64_t allowed_access;
    std::uint64_t port;
};

long create_ruleset(const RulesetAttr* attr, std::size_t size, unsigned flags) {
    return syscall(SYS_landlock_create_ruleset, attr, size, flags);
}
long add_rule(int ruleset, int type, const void* attr) {
    return syscall(SYS_landlock_add_rule, ruleset, type, attr, 0U);
}
long restrict_self(int ruleset) {
    return syscall(SYS_landlock_restrict_self, ruleset, 0U);
}
} // namespace landlock

constexpr std::uint64_t file_rights = landlock::execute | landlock::write_file |
                                      landlock::read_file | landlock::truncate |
                                      landlock::ioctl_dev;

std::uint64_t handled_file_system_rights(int abi) {
    std::uint64_t rights = (landlock::make_sym << 1) - 1; // ABI 1: execute .. make_sym
    if (abi >= 2)
        rights |= landlock::refer;
    if (abi >= 3)
        rights |= landlock::truncate;
    if (abi >= 5)
        rights |= landlock::ioctl_dev;
    return rights;
}

std::uint64_t rights_of(PathAccess access) {
    constexpr std::uint64_t read = landlock::read_file | landlock::read_dir;
    switch (access) {
    case PathAccess::read:
        return read;
    case PathAccess::read_execute:
        return read | landlock::execute;
    case PathAccess::device:
        return read | landlock::write_file | landlock::ioctl_dev;
    case PathAccess::read_write:
        return read | landlock::write_file | landlock::truncate | landlock::make_reg |
               landlock::remove_file;
    }
    return 0;
}

// A descriptor closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Adds a rule for one path; a path that does not exist is left out, as is a right that its
// kind of file cannot have. False only when the kernel refused a rule it should take.
bool add_path_rule(int ruleset, const PathRule& rule, std::uint64_t handled) {
    const Descriptor path(open(rule.path.c_str(), O_PATH | O_CLOEXEC));
    if (path.get() < 0)
        return true;
    struct stat status {};
    if (fstat(path.get(), &status) != 0)
        return true;
    std::uint64_t allowed = rights_of(rule.access) & handled;
    if (!S_ISDIR(status.st_mode))
        allowed &= file_rights;
    if (allowed == 0)
        return true;
    const landlock::PathBeneathAttr attr{allowed, path.get()};
    return landlock::add_rule(ruleset, landlock::rule_path_beneath, &attr) == 0;
}

bool add_port_rule(int ruleset, std::uint16_t port) {
    const landlock::NetPortAttr attr{landlock::connect_tcp, port};
    return landlock::add_rule(ruleset, landlock::rule_net_port, &attr) == 0;
}

// --- the plan ----------------------------------------------------------------------------

struct PlanBuilder {
    const EnvironmentLookup& environment;
    ConfinementPlan plan;

    void add(const std::string& path, PathAccess access) {
        if (path.empty() || path.front() != '/')
            return; // a relative path would depend on the working folder
        plan.paths.push_back({path, access});
    }
    // A folder from the environment, or the default beneath home.
    std::string folder_of(const char* variable, const std::string& home,
                          const char* under_home) const {
        const std::string value = environment(variable);
        if (!value.empty() && value.front() == '/')
            return value;
        return home.empty() ? std::string() : home + "/" + under_home;
    }
    // Each absolute entry of a colon-separated list.
    void add_list(const std::string& list, PathAccess access) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            add(std::string(rest.substr(0, colon)), access);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    // The value of key=... in a sanitizer's options; empty when not given.
    std::string sanitizer_option(const char* variable, std::string_view key) const {
        const std::string options = environment(variable);
        std::size_t at = options.find(key);
        while (at != std::string::npos && at != 0 && options[at - 1] != ':')
            at = options.find(key, at + 1);
        if (at == std::string::npos)
            return {};
        const std::size_t start = at + key.size();
        return options.substr(start, options.find(':', start) - start);
    }
    // The folder a sanitizer writes its reports to (log_path=), and its suppressions file,
    // which it reads at the end.
    void add_sanitizer_files(const char* variable) {
        const std::string log_path = sanitizer_option(variable, "log_path=");
        const std::size_t slash = log_path.rfind('/');
        if (slash != std::string::npos && slash > 0)
            add(log_path.substr(0, slash), PathAccess::read_write);
        add(sanitizer_option(variable, "suppressions="), PathAccess::read);
    }
    // An X display on another host (":N" and "unix:N" are local sockets) is a TCP port.
    void add_display_port() {
        const std::string display = environment("DISPLAY");
        const std::size_t colon = display.rfind(':');
        if (colon == std::string::npos || colon == 0 || display.substr(0, colon) == "unix")
            return;
        const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
        if (number.empty() || number.size() > 3 ||
            number.find_first_not_of("0123456789") != std::string::npos)
            return;
        plan.tcp_connect_ports.push_back(std::uint16_t(6000 + std::stoi(number)));
    }
};

} // namespace

ConfinementPlan plan_confinement(const ConfinementInputs& inputs) {
    PlanBuilder builder{inputs.environment, {}};
    // The system: programs and libraries, its settings, fonts and themes, the kernel's views.
    for (const char* system :
         {"/usr", "/lib", "/lib64", "/lib32", "/libx32", "/bin", "/sbin", "/opt"})
        builder.add(system, PathAccess::read_execute);
    for (const char* system : {"/etc", "/proc", "/sys", "/run", "/var/cache/fontconfig",
                               "/var/lib/dbus", "/tmp/.X11-unix", "/tmp/.ICE-unix"})
        builder.add(system, PathAccess::read);
    builder.add("/dev", PathAccess::device);
    builder.add("/dev/shm", PathAccess::read_write);

    const std::string home = inputs.environment("HOME");
    // Nothing of the home folder itself: where a print goes is chosen outside, by the launcher.
    for (const char* name : {".Xauthority", ".XCompose", ".Xresources", ".Xdefaults", ".fonts",
                             ".icons", ".themes", ".drirc", ".fonts.conf"})
        builder.add(home.empty() ? std::string() : home + "/" + name, PathAccess::read);
    builder.add(inputs.environment("XAUTHORITY"), PathAccess::read);
    builder.add(inputs.environment("ICEAUTHORITY"), PathAccess::read);

    // The desktop's settings, of Qt, themes, fonts, sound and default applications.
    const std::string config = builder.folder_of("XDG_CONFIG_HOME", home, ".config");
    if (!config.empty()) {
        for (const char* name :
             {"QtProject.conf", "QtProject", "Trolltech.conf", "qt6ct", "qt5ct", "kdeglobals",
              "fontconfig", "gtk-3.0", "gtk-4.0", "pulse", "dconf", "mimeapps.list",
              "user-dirs.dirs", "user-dirs.locale", "Quillon Software", "drirc"})
            builder.add(config + "/" + name, PathAccess::read);
    }
    const std::string data = builder.folder_of("XDG_DATA_HOME", home, ".local/share");
    if (!data.empty()) {
        for (const char* name : {"fonts", "icons", "themes", "mime", "color-schemes"})
            builder.add(data + "/" + name, PathAccess::read);
    }
    const std::string cache = builder.folder_of("XDG_CACHE_HOME", home, ".cache");
    if (!cache.empty())
        builder.add(cache + "/fontconfig", PathAccess::read);
    builder.add_list(inputs.environment("XDG_DATA_DIRS"), PathAccess::read);
    builder.add_list(inputs.environment("XDG_CONFIG_DIRS"), PathAccess::read);
    // Sockets of the session (D-Bus, sound, Wayland) are reached by name; their folder is read.
    builder.add(inputs.environment("XDG_RUNTIME_DIR"), PathAccess::read);
    // Libraries the user pointed the loader to.
    builder.add_list(inputs.environment("LD_LIBRARY_PATH"), PathAccess::read_execute);

    // The program itself, the tutorial, and the private folder where print files are made.
    builder.add(inputs.program_file, PathAccess::read);
    builder.add(inputs.tutorial_folder, PathAccess::read);
    builder.add(inputs.print_folder, PathAccess::read_write);
    for (const char* sanitizer : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        builder.add_sanitizer_files(sanitizer);
    builder.add_display_port();
    return builder.plan;
}

int landlock_abi_version() {
    const long abi = landlock::create_ruleset(nullptr, 0, landlock::create_ruleset_version);
    return abi < 0 ? 0 : int(abi);
}

ConfinementResult confine_to(const ConfinementPlan& plan) {
    const int abi = landlock_abi_version();
    if (abi < 1)
        return ConfinementResult::unavailable;
    const bool network = abi >= 4;
    const landlock::RulesetAttr attr{handled_file_system_rights(abi),
                                     network ? landlock::bind_tcp | landlock::connect_tcp : 0};
    const std::size_t size = network ? sizeof attr : sizeof attr.handled_access_fs;
    const Descriptor ruleset(int(landlock::create_ruleset(&attr, size, 0)));
    if (ruleset.get() < 0)
        return ConfinementResult::failed;
    for (const PathRule& rule : plan.paths) {
        if (!add_path_rule(ruleset.get(), rule, attr.handled_access_fs))
            return ConfinementResult::failed;
    }
    if (network) {
        for (const std::uint16_t port : plan.tcp_connect_ports) {
            if (!add_port_rule(ruleset.get(), port))
                return ConfinementResult::failed;
        }
    }
    // Needed to confine without privileges; no program started later gains any either.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || landlock::restrict_self(ruleset.get()) != 0)
        return ConfinementResult::failed;
    return network ? ConfinementResult::files_and_network : ConfinementResult::files_only;
}

std::string describe(ConfinementResult result, int abi) {
    const std::string version = "Landlock ABI " + std::to_string(abi);
    switch (result) {
    case ConfinementResult::files_and_network:
        return "confined by the kernel (" + version + "): files and network connections";
    case ConfinementResult::files_only:
        return "confined by the kernel (" + version +
               "): files only, this kernel cannot confine network connections";
    case ConfinementResult::unavailable:
        return "the kernel has no Landlock: running with the program's own checks only";
    case ConfinementResult::failed:
        return "the kernel refused the confinement (" + version +
               "): running with the program's own checks only";
    }
    return {};
}

} // namespace quillon
