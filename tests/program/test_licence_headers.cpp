// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// scripts/add-spdx-headers.sh on a small git tree of its own: each kind of file gets the licence
// and copyright lines in its comment syntax, after a "#!" line or an XML declaration, a file
// that has one of the lines gets only the other, files that .reuse/dep5 covers stay as they
// were, a second run changes nothing, and `reuse lint` then passes the tree.

#include "support/test_temp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

// Tags written in two halves, so that REUSE tools reading this file do not take them for its own.
const QString copyright_tag = QStringLiteral("SPDX-File") + QStringLiteral("CopyrightText:");
// Both tags are joined at run time, so the expected texts below are built from these constants and
// the full tags never stand in this source.
const QString licence_tag = QStringLiteral("SPDX-License") + QStringLiteral("-Identifier:");

// What a finished program left behind. An exit_code of -1 with empty output means it could not be
// started, crashed or ran out of time, so a test expecting 0 or 1 fails in each of those cases.
struct ScriptRun {
    int exit_code = -1;
    QString output;
};

ScriptRun run_in(const QString& folder, const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Reading /dev/null as the user's and the machine's git configuration keeps settings such as
    // commit signing or hook folders out of the result. The rest of the environment is inherited,
    // so PATH still finds git, bash and reuse.
    environment.insert("GIT_CONFIG_GLOBAL", "/dev/null");
    environment.insert("GIT_CONFIG_SYSTEM", "/dev/null");
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ScriptRun run;
    // The wait is two minutes at most. It also fails when the program cannot be started, and a
    // crash is caught by exitStatus, since exitCode means nothing then.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exit_code = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

class LicenceHeaders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // Set before the first write, because write puts this path in front of each name.
        tree = root.path() + "/tree";
        write("scripts/add-spdx-headers.sh",
              read(QUILLON_SOURCE_DIR "/scripts/add-spdx-headers.sh"));
        // The lint at the end of the first test needs the text of each licence that the files
        // name.
        write("LICENSES/GPL-3.0-or-later.txt",
              read(QUILLON_SOURCE_DIR "/LICENSES/GPL-3.0-or-later.txt"));
        write(".reuse/dep5", "Format: https://www.debian.org/doc/packaging-manuals/"
                             "copyright-format/1.0/\n"
                             "Upstream-Name: t\n\n"
                             "Files: *.md data/*\n"
                             "Copyright: 2026 Quillon Software\n"
                             "License: GPL-3.0-or-later\n");
    }

    // Gives empty bytes both for an empty file and for one that cannot be opened.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Creates the folders in the name and replaces an earlier file. A failed ASSERT returns from
    // this function only; during SetUp it still keeps the test body from running. The file is
    // closed on return, so programs started later see all of it.
    void write(const QString& name, const QByteArray& text) {
        const QString path = tree + "/" + name;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }

    QString text_of(const QString& name) const {
        return QString::fromUtf8(read(tree + "/" + name));
    }

    // Call this after the last write, since only files present by then are committed. The identity
    // is passed on the command line because run_in hides the configuration that would normally
    // supply it.
    void commit_all() {
        for (const QStringList& arguments :
             {QStringList{"init", "-q"}, QStringList{"add", "-A"},
              QStringList{"-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm", "t"}}) {
            const ScriptRun run = run_in(tree, "git", arguments);
            ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
        }
    }

    ScriptRun headers(const QStringList& arguments = {}) const {
        return run_in(tree, "bash", QStringList{"scripts/add-spdx-headers.sh"} + arguments);
    }

    QTemporaryDir root{test_temp_template("licence-headers")};
    QString tree;
};

TEST_F(LicenceHeaders, EachFileGetsTheLinesItLacksInItsOwnCommentsOnceAndReusePassesTheTree) {
    write("a.cpp", "#include <x>\n");
    write("run", "#!/bin/sh\necho hi\n");
    write("CMakeLists.txt", "project(x)\n");
    write("icon.svg", "<?xml version=\"1.0\"?>\n<svg/>\n");
    write("page.1.in", ".TH X 1\n");
    write("new.h", ("// " + licence_tag + " GPL-3.0-or-later\n#pragma once\n").toUtf8());
    write("README.md", "# Read me\n");
    write("data/input.bin", "\x01\x02");
    commit_all();

    // With lines still missing, --check must report failure, name the file and write nothing.
    ScriptRun run = headers({"--check"});
    EXPECT_EQ(run.exit_code, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("a.cpp")) << run.output.toStdString();
    EXPECT_EQ(text_of("a.cpp"), "#include <x>\n") << "--check changed a file";

    run = headers();
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QString copyright = copyright_tag + " 2026 Quillon Software";
    const QString licence = licence_tag + " GPL-3.0-or-later";
    struct Case {
        const char* file;
        QString text;
    };
    // Whole texts are compared, so a misplaced, repeated or lost line fails too. For "run", the
    // two new lines must come second and third, between "#!/bin/sh" and "echo hi".
    const Case cases[] = {
        {"a.cpp", "// " + copyright + "\n// " + licence + "\n#include <x>\n"},
        {"run", "#!/bin/sh\n# " + copyright + "\n# " + licence + "\necho hi\n"},
        {"CMakeLists.txt", "# " + copyright + "\n# " + licence + "\nproject(x)\n"},
        {"icon.svg",
         "<?xml version=\"1.0\"?>\n<!-- " + copyright + " -->\n<!-- " + licence + " -->\n<svg/>\n"},
        {"page.1.in", ".\\\" " + copyright + "\n.\\\" " + licence + "\n.TH X 1\n"},
        {"new.h", "// " + copyright + "\n// " + licence + "\n#pragma once\n"},
        {"README.md", "# Read me\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_of(c.file), c.text) << c.file;
    // Compared as bytes, without the UTF-8 decoding of text_of.
    EXPECT_EQ(read(tree + "/data/input.bin"), QByteArray("\x01\x02"));

    run = headers();
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    for (const Case& c : cases)
        EXPECT_EQ(text_of(c.file), c.text) << c.file << " changed by a second run";
    // The same call that gave 1 before the headers were added must now give 0.
    run = headers({"--check"});
    EXPECT_EQ(run.exit_code, 0) << run.output.toStdString();

    run = run_in(tree, "reuse", {"lint"});
    EXPECT_EQ(run.exit_code, 0) << run.output.toStdString();
}

// A file of no known kind is named, not guessed at: it belongs in .reuse/dep5.
TEST_F(LicenceHeaders, AFileOfNoKnownCommentSyntaxIsNamedAndLeftAlone) {
    write("table.csv", "a,b\n");
    commit_all();
    const ScriptRun run = headers();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.output.contains("table.csv (no known comment syntax"))
        << run.output.toStdString();
    EXPECT_EQ(text_of("table.csv"), "a,b\n");
}

} // namespace
} // namespace quillon::testing
