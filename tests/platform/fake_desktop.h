#pragma once
// A desktop for launch tests: a private XDG_DATA_HOME / XDG_CONFIG_HOME whose mimeapps.list
// sends HTML pages and http/https addresses to a recording handler, a tutorial folder whose
// name contains blanks, and recording programs. Every recorded call is one file holding the
// arguments, each ended by a NUL. The environment is restored when the object goes.

#include "support/test_temp.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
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
    void set(const char* name, const QByteArray& value) {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name)
                                      ? std::optional<QByteArray>(qgetenv(name))
                                      : std::nullopt);
        qputenv(name, value);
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
        QDir().mkpath(root + QStringLiteral("/data/applications"));
        QDir().mkpath(root + QStringLiteral("/config"));
        // xdg-open takes the first blank-separated word of Exec as the program, so the
        // handler lives on a path without blanks.
        handler_ = root + QStringLiteral("/data/record-open");
        write_recording_program(handler_);
        write_file(root + QStringLiteral("/data/applications/quillon-test-recorder.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
                   "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n"
                   "Exec=" +
                       handler_.toUtf8() + " %u\n");
        write_file(root + QStringLiteral("/config/mimeapps.list"),
                   "[Default Applications]\n"
                   "text/html=quillon-test-recorder.desktop\n"
                   "x-scheme-handler/http=quillon-test-recorder.desktop\n"
                   "x-scheme-handler/https=quillon-test-recorder.desktop\n");
        environment_.set("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
        environment_.set("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
        // xdg-open asks the desktop's handlers only with a display named, and tries the
        // browsers of $BROWSER last: name one that does not exist.
        if (!qEnvironmentVariableIsSet("DISPLAY"))
            environment_.set("DISPLAY", ":99");
        environment_.set("BROWSER", "/nonexistent/browser");
    }

    // A desktop that registers no application: only $BROWSER is left.
    void remove_handlers() const {
        QFile::remove(dir_.path() + QStringLiteral("/config/mimeapps.list"));
        QFile::remove(dir_.path() +
                      QStringLiteral("/data/applications/quillon-test-recorder.desktop"));
    }
    // Names the recording handler as the user's browser in $BROWSER.
    void use_recording_browser() { environment_.set("BROWSER", handler_.toUtf8()); }

    bool valid() const { return dir_.isValid() && !handler_.contains(u' '); }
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
    ScopedEnvironment environment_;
};

} // namespace quillon::testing
