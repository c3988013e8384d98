// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A desktop for launch tests: a private desktop (support/private_desktop.h) whose user
// settings send HTML pages, Windows programs (the codec installer) and http/https addresses
// to a recording handler, with a MIME database of its own that knows those types; a
// tutorial folder whose name contains blanks; and recording programs. Nothing of the
// machine's desktop takes part: no handler, no MIME database, no mailcap, no browser, no
// desktop session. Every recorded call is one file holding the arguments, each ended by a
// NUL. The environment is restored when the object goes.

#include "support/private_desktop.h"
#include "support/test_temp.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace quillon::testing {

class ScopedEnvironment {
public:
    // Sets the variable, or removes it for no value.
    void set(const char* name, const std::optional<QByteArray>& value) {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name)
                                      ? std::optional<QByteArray>(qgetenv(name))
                                      : std::nullopt);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    void set_all(const std::vector<EnvironmentChange>& changes) {
        for (const EnvironmentChange& change : changes)
            set(change.name, change.value);
    }
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

inline bool write_file(const QString& path, const QByteArray& content, bool executable = false) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

// The MIME types the launch tests open, in a database of the desktop's own under data_dir
// (built with update-mime-database, from shared-mime-info).
inline bool build_mime_database(const QString& data_dir) {
    const QString mime = data_dir + QStringLiteral("/mime");
    if (!QDir().mkpath(mime + QStringLiteral("/packages")) ||
        !write_file(mime + QStringLiteral("/packages/quillon-test.xml"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                    "<mime-type type=\"text/plain\"><glob pattern=\"*.txt\"/></mime-type>\n"
                    "<mime-type type=\"text/html\"><sub-class-of type=\"text/plain\"/>"
                    "<glob pattern=\"*.htm\"/><glob pattern=\"*.html\"/>"
                    "<magic><match type=\"string\" value=\"&lt;html\" offset=\"0:256\"/>"
                    "<match type=\"string\" value=\"&lt;HTML\" offset=\"0:256\"/></magic>"
                    "</mime-type>\n"
                    "<mime-type type=\"application/x-ms-dos-executable\">"
                    "<glob pattern=\"*.exe\"/></mime-type>\n"
                    "</mime-info>\n"))
        return false;
    QProcess update;
    update.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    update.setStandardOutputFile(QProcess::nullDevice());
    update.start(QStringLiteral("update-mime-database"), {mime});
    const bool built = update.waitForFinished(30000) &&
                       update.exitStatus() == QProcess::NormalExit && update.exitCode() == 0;
    EXPECT_TRUE(built) << "update-mime-database (shared-mime-info) failed: "
                       << update.errorString().toStdString();
    return built && QFile::exists(mime + QStringLiteral("/mime.cache"));
}

class FakeDesktop {
public:
    // folder_name: the tutorial folder inside the temporary directory.
    explicit FakeDesktop(const QString& folder_name = QStringLiteral("tutorial folder"))
        : dir_(test_tmp_root() + QStringLiteral("/links-XXXXXX")) {
        const QString root = dir_.path();
        folder_ = root + u'/' + folder_name + u'/';
        records_ = root + QStringLiteral("/records/");
        QDir().mkpath(folder_);
        QDir().mkpath(records_);
        environment_.set_all(private_desktop_environment(root, SystemFolders::private_ones));
        // xdg-open asks the desktop's handlers only with a display named.
        if (!qEnvironmentVariableIsSet("DISPLAY"))
            environment_.set("DISPLAY", QByteArray(":99"));
        mime_types_known_ = build_mime_database(root + QStringLiteral("/system-data"));
        // xdg-open takes the first blank-separated word of Exec as the program, so the
        // handler lives on a path without blanks.
        handler_ = root + QStringLiteral("/data/record-open");
        write_recording_program(handler_);
        write_file(root + QStringLiteral("/data/applications/quillon-test-recorder.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
                   "MimeType=text/html;application/x-ms-dos-executable;x-scheme-handler/http;"
                   "x-scheme-handler/https;\n"
                   "Exec=" +
                       handler_.toUtf8() + " %u\n");
        write_file(root + QStringLiteral("/config/mimeapps.list"),
                   "[Default Applications]\n"
                   "text/html=quillon-test-recorder.desktop\n"
                   "application/x-ms-dos-executable=quillon-test-recorder.desktop\n"
                   "x-scheme-handler/http=quillon-test-recorder.desktop\n"
                   "x-scheme-handler/https=quillon-test-recorder.desktop\n");
    }

    // A desktop that registers no application: only $BROWSER is left.
    void remove_handlers() const {
        QFile::remove(dir_.path() + QStringLiteral("/config/mimeapps.list"));
        QFile::remove(dir_.path() +
                      QStringLiteral("/data/applications/quillon-test-recorder.desktop"));
    }
    // Names the recording handler as the user's browser in $BROWSER.
    void use_recording_browser() { environment_.set("BROWSER", handler_.toUtf8()); }

    bool valid() const { return dir_.isValid() && mime_types_known_ && !handler_.contains(u' '); }
    // The tutorial folder, ending with "/".
    QString folder() const { return folder_; }
    QString root() const { return dir_.path(); }

    // A script that records the arguments it is started with as one call.
    void write_recording_program(const QString& path) const {
        write_file(path,
                   "#!/bin/sh\n"
                   "tmp='" +
                       records_.toUtf8() +
                       ".call-'$$\n"
                       "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$tmp\"\n"
                       "mv \"$tmp\" '" +
                       records_.toUtf8() + "call-'$$\n",
                   true);
    }

    // The calls recorded so far, waiting up to the timeout for at least `expected` of them.
    QList<QStringList> calls(int expected, int timeout_ms = 5000) const {
        QDeadlineTimer deadline(timeout_ms);
        QStringList names;
        while (true) {
            names = QDir(records_).entryList({QStringLiteral("call-*")}, QDir::Files);
            if (names.size() >= expected || deadline.hasExpired())
                break;
            QThread::msleep(10);
        }
        QList<QStringList> result;
        for (const QString& name : names) {
            QFile file(records_ + name);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QStringList arguments;
            for (const QByteArray& part : file.readAll().split('\0'))
                arguments.append(QString::fromUtf8(part));
            arguments.removeLast(); // after the last NUL
            result.append(arguments);
        }
        return result;
    }

    void forget_calls() const {
        for (const QString& name : QDir(records_).entryList(QDir::Files))
            QFile::remove(records_ + name);
    }

    // After a failure: nothing may have started, give a stray start a moment to show.
    QList<QStringList> calls_after_settling() const { return calls(1, 300); }

private:
    QTemporaryDir dir_;
    QString folder_;
    QString records_;
    QString handler_;
    bool mime_types_known_ = false;
    ScopedEnvironment environment_;
};

} // namespace quillon::testing
