// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Where names of a tutorial folder really lead, and bounded reading of regular files only.

#include "platform/folder_files.h"
#include "support/test_temp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quillon {
namespace {

// Builds a tutorial folder with two neighbours: tutorial2, whose name begins with the same
// letters, and elsewhere. Inside the tutorial, "away" is a link to a folder outside and
// sub/near.htm a link to a page inside, so both kinds of link can be tried.
class FolderFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        for (const char* folder : {"tutorial/sub", "tutorial2", "elsewhere"})
            ASSERT_TRUE(QDir().mkpath(root_.filePath(folder)));
        for (const char* file : {"tutorial/page.htm", "tutorial2/page.htm", "elsewhere/x.htm"})
            write(root_.filePath(file), "content");
        ASSERT_TRUE(QFile::link(root_.filePath("elsewhere"), root_.filePath("tutorial/away")));
        ASSERT_TRUE(QFile::link(root_.filePath("tutorial/page.htm"),
                                root_.filePath("tutorial/sub/near.htm")));
        // The temporary folder may itself lie below a link, so expected paths are built on its
        // canonical form; real paths would not match root_.path() then.
        real_ = QFileInfo(root_.path()).canonicalFilePath() + "/";
    }
    // A failed ASSERT leaves just this function: the failure is recorded, but the caller goes on.
    // The content reaches the disk when the file object is destroyed at the end.
    static void write(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir root_{testing::test_temp_template("folder files")};
    QString real_;
};

TEST_F(FolderFiles, NamesCountOnlyWhereTheyReallyLeadInsideTheFolder) {
    const QString folder = root_.filePath("tutorial/");
    // Expected paths are relative to real_, and an empty one means that there must be no result.
    const std::pair<QString, QString> cases[] = {
        {"page.htm", "tutorial/page.htm"},
        {"sub/../page.htm", "tutorial/page.htm"},
        {".//sub///..//page.htm", "tutorial/page.htm"},
        {"sub/near.htm", "tutorial/page.htm"}, // a link that stays inside
        {"", "tutorial"},                      // the folder itself
        {"missing.htm", ""},
        {"../tutorial2/page.htm", ""}, // a sibling whose name begins like the folder's
        {"../elsewhere/x.htm", ""},
        {"away/x.htm", ""}, // through a link to a folder outside
        {"sub/../../elsewhere/x.htm", ""},
        {"..", ""},
    };
    for (const auto& [name, expected] : cases) {
        const std::optional<QString> real = real_path_inside(folder, folder + name);
        EXPECT_EQ(real.value_or(QString()), expected.isEmpty() ? QString() : real_ + expected)
            << name.toStdString();
    }
    // An empty folder name contains nothing, not everything.
    EXPECT_FALSE(real_path_inside(QString(), folder + "page.htm"));
    // The root already ends in its slash; a check that added another would look for paths
    // beginning with "//" and find none.
    EXPECT_EQ(real_path_inside("/", "/etc/../etc"), std::optional<QString>("/etc"));
}

TEST_F(FolderFiles, ReadsOnlyRegularFilesUpToTheLimit) {
    const QString page = root_.filePath("tutorial/page.htm");
    // The content is 7 bytes long, so a limit of 7 still reads it. With 6 there is no result at
    // all rather than the first 6 bytes.
    EXPECT_EQ(read_regular_file(page, 7), std::optional<QByteArray>("content"));
    EXPECT_FALSE(read_regular_file(page, 6));
    EXPECT_EQ(read_regular_file(root_.filePath("tutorial/sub/near.htm"), 100),
              std::optional<QByteArray>("content"));
    // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test
    // here.
    const QString pipe = root_.filePath("tutorial/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // /dev/zero has no end, so it must be turned away for its kind.
    for (const QString& path : {pipe, root_.filePath("tutorial"), QString("/dev/zero"),
                                root_.filePath("missing"), QString()})
        EXPECT_FALSE(read_regular_file(path, 1 << 20)) << path.toStdString();
}

// What a name leads to, said from what was opened: every kind of file, and where it lies.
TEST_F(FolderFiles, SaysWhatANameLedTo) {
    const QString folder = root_.filePath("tutorial/");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "pipe").constData(), 0600), 0);
    // The files behind the last three names do exist; the answer is about where they lie, so a
    // page outside is "outside" and not "regular".
    const std::pair<QString, FileKind> cases[] = {
        {"page.htm", FileKind::regular},
        {"sub/near.htm", FileKind::regular},
        {"sub", FileKind::folder},
        {"pipe", FileKind::named_pipe},
        {"missing.htm", FileKind::missing},
        {"away/x.htm", FileKind::outside},
        {"../elsewhere/x.htm", FileKind::outside},
        {"../tutorial2/page.htm", FileKind::outside},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(open_file_inside(folder, folder + name).kind(), kind) << name.toStdString();
    // With a folder given, the place decides before the kind: the same device is "outside" here
    // and "device" in the next check.
    EXPECT_EQ(open_file_inside(folder, "/dev/null").kind(), FileKind::outside);
    EXPECT_EQ(open_file("/dev/null").kind(), FileKind::device);
    EXPECT_EQ(open_file_inside(folder, folder + "sub/near.htm").real_path(),
              real_ + "tutorial/page.htm");
    EXPECT_EQ(file_kind_text(FileKind::named_pipe), "a named pipe");
}

// Once opened, a file stays the file that was judged: its name replaced by a link to a file
// outside, it still reads as itself.
TEST_F(FolderFiles, AnOpenedFileIsNotFoundAgainByItsName) {
    const QString folder = root_.filePath("tutorial/");
    // Holds the file open. On Linux, removing a name leaves the file itself in place as long as
    // something has it open, so the steps below change the name but not what was opened.
    const OpenedFile opened = open_file_inside(folder, folder + "page.htm");
    ASSERT_TRUE(opened.is_regular());
    ASSERT_TRUE(QFile::remove(folder + "page.htm"));
    write(root_.filePath("elsewhere/secret.htm"), "secret");
    ASSERT_TRUE(QFile::link(root_.filePath("elsewhere/secret.htm"), folder + "page.htm"));
    // The two files differ in content, so reading by name again would give "secret" here.
    EXPECT_EQ(opened.read_all(100), std::optional<QByteArray>("content"));
    // Opening anew follows the name as it is now, through the link and out of the folder.
    EXPECT_EQ(open_file_inside(folder, folder + "page.htm").kind(), FileKind::outside);
}

} // namespace
} // namespace quillon
