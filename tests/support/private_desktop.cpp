// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/private_desktop.h"

#include <QDir>
#include <QFile>

namespace quillon::testing {

namespace {

// Session variables by which xdg-open, gio and their helpers recognise a desktop and hand
// the work to its own tools or to a portal.
constexpr const char* session_variables[] = {
    "DESKTOP_SESSION",
    "XDG_SESSION_DESKTOP",
    "KDE_FULL_SESSION",
    "KDE_SESSION_VERSION",
    "GNOME_DESKTOP_SESSION_ID",
    "MATE_DESKTOP_SESSION_ID",
    "LXQT_SESSION_CONFIG",
    "DESKTOP",
    "XDG_MENU_PREFIX",
    "GTK_USE_PORTAL",
    "GDK_DEBUG",
    "GIO_LAUNCHED_DESKTOP_FILE",
    "GIO_LAUNCHED_DESKTOP_FILE_PID",
};

// Gives the bytes of a path as the file system spells them; apply_to() turns them back with
// decodeName().
QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

} // namespace

// Creates the folders under root and returns the variables that point to them. The environment of
// the calling process is left alone: the changes take effect only where a caller applies them, for
// instance through apply_to().
std::vector<EnvironmentChange> private_desktop_environment(const QString& root,
                                                           SystemFolders system) {
    // mkpath() also makes the parents, so "data/applications" provides the "data" folder that
    // XDG_DATA_HOME names below. Folders that already exist are no error.
    for (const char* folder : {"home", "data/applications", "config", "cache", "runtime",
                               "system-data/applications", "system-config"})
        QDir().mkpath(root + u'/' + QString::fromLatin1(folder));
    // The XDG base directory rules want the runtime folder open to its owner alone (mode 0700),
    // and programs may complain about or refuse one that is not.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Opening for writing creates the file, or empties one left in the same root. MAILCAPS names
    // it below, so programs that honour the variable find a list without entries instead of the
    // user's own.
    QFile mailcap(root + QStringLiteral("/mailcap"));
    if (mailcap.open(QIODevice::WriteOnly))
        mailcap.close();

    // Decides only where the two system-wide search paths lead: to the folders under root, or to
    // the usual ones of the machine. The user's own folders are private in both cases.
    const bool private_system = system == SystemFolders::private_ones;
    std::vector<EnvironmentChange> changes = {
        {"HOME", encoded(root + QStringLiteral("/home"))},
        {"XDG_DATA_HOME", encoded(root + QStringLiteral("/data"))},
        {"XDG_CONFIG_HOME", encoded(root + QStringLiteral("/config"))},
        {"XDG_CACHE_HOME", encoded(root + QStringLiteral("/cache"))},
        {"XDG_RUNTIME_DIR", encoded(root + QStringLiteral("/runtime"))},
        {"XDG_DATA_DIRS", private_system ? encoded(root + QStringLiteral("/system-data"))
                                         : QByteArray("/usr/local/share:/usr/share")},
        {"XDG_CONFIG_DIRS", private_system ? encoded(root + QStringLiteral("/system-config"))
                                           : QByteArray("/etc/xdg")},
        {"MAILCAPS", encoded(mailcap.fileName())},
        {"BROWSER", encoded(root + QStringLiteral("/no-browser"))},
        {"XDG_CURRENT_DESKTOP", QByteArray("X-Generic")},
        // A bus nobody listens on: neither a session manager that would make xdg-open hand
        // over to the desktop's opener, nor a portal, nor a bus found through the display.
        {"DBUS_SESSION_BUS_ADDRESS",
         "unix:path=" + encoded(root + QStringLiteral("/runtime/no-session-bus"))},
    };
    // No value means that the variable is taken out altogether; an empty string would leave it
    // set, which a check for mere presence still notices.
    for (const char* name : session_variables)
        changes.push_back({name, std::nullopt});
    return changes;
}

// Works on the environment handed in, typically that of a child process; removing a name that is
// not there does nothing.
void remove_desktop_look(QProcessEnvironment& environment) {
    for (const char* name : desktop_look_variables)
        environment.remove(QString::fromLatin1(name));
}

void apply_to(QProcessEnvironment& environment, const std::vector<EnvironmentChange>& changes) {
    // Changes are applied in order, so for a name listed twice the later entry wins.
    for (const EnvironmentChange& change : changes) {
        const QString name = QString::fromLatin1(change.name);
        // This tests whether there is a value, not whether it is empty: an empty byte array still
        // sets the variable, and only nullopt removes it.
        if (change.value)
            environment.insert(name, QFile::decodeName(*change.value));
        else
            environment.remove(name);
    }
}

} // namespace quillon::testing
