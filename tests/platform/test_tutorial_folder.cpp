// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The tutorial folder's vocabulary and its one folder rule, as the pages and the video use it.

#include "platform/tutorial_folder.h"
#include "platform/video_file.h"
#include "support/test_temp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {
namespace {

// Checks how TutorialFolder names its files and which ones it lets through, on real files rather
// than on paths alone. Each test builds a new temporary tree with a "tutorial" folder and an
// "outside" folder beside it, so that links can lead out of the one into the other. The tests then
// change that tree with links, pipes and a rename, and compare the answers of TutorialFolder and
// open_video_file.
class TutorialFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        ASSERT_TRUE(QDir().mkpath(root_.filePath("tutorial")));
        ASSERT_TRUE(QDir().mkpath(root_.filePath("outside")));
        write(root_.filePath("outside/secret.avi"));
        write(root_.filePath("tutorial/take.avi"));
    }
    // Returns void because a failing ASSERT_TRUE leaves the function with a plain return, which a
    // function with a result could not compile.
    static void write(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("video");
    }
    QString path(const char* name) const { return root_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir root_{testing::test_temp_template("tutorial folder")};
};

TEST_F(TutorialFolderTest, NamesItsCompanionFilesInsideItself) {
    const TutorialFolder named(path("tutorial"));
    // One path comes without the ending slash and one with it; both must give the same path with a
    // single slash at its end.
    const TutorialFolder ended(path("tutorial") + "/");
    EXPECT_EQ(named.path(), path("tutorial") + "/");
    EXPECT_EQ(ended.path(), named.path());
    EXPECT_EQ(named.video_path(), path("tutorial/video_video.avi"));
    EXPECT_EQ(named.notes_path(), path("tutorial/video_notes.htm"));
    EXPECT_EQ(named.file(companion::help_page), path("tutorial/video_help.htm"));
    EXPECT_TRUE(named.names(named.file(u"sub/page.htm")));
    // "tutorial2" starts with the same letters as "tutorial", so a comparison of prefixes that
    // left out the slash would wrongly count this page as inside.
    EXPECT_FALSE(named.names(path("tutorial2/page.htm")));
    EXPECT_EQ(start_anchor, "00000_0");
}

// What stands under the video's name, and what the one folder rule makes of it: the kind of
// file is said before where it lies, and only a regular file inside is opened.
TEST_F(TutorialFolderTest, TheVideoIsJudgedByTheFolderRuleOnWhatWasOpened) {
    const TutorialFolder folder(path("tutorial"));
    const QByteArray video = QFile::encodeName(folder.video_path());
    struct Case {
        const char* name;
        std::function<bool()> make;
        std::optional<VideoFileRefusal> refusal;
    };
    // The target is captured by value because the parameter is gone by the time the case runs; the
    // video's name outlives the loop, so a reference is enough.
    const auto link_to = [&](const QString& target) {
        return [&video, target] {
            return ::symlink(QFile::encodeName(target).constData(), video.constData()) == 0;
        };
    };
    const Case cases[] = {
        {"a regular file",
         [&] { return QFile::copy(path("tutorial/take.avi"), folder.video_path()); }, std::nullopt},
        {"a link inside", link_to(path("tutorial/take.avi")), std::nullopt},
        {"nothing", [] { return true; }, VideoFileRefusal::missing},
        {"a link to nothing", link_to(path("tutorial/gone.avi")), VideoFileRefusal::missing},
        {"a link to a file outside", link_to(path("outside/secret.avi")),
         VideoFileRefusal::outside_folder},
        {"a link to a folder outside", link_to(path("outside")), VideoFileRefusal::not_regular},
        {"a link to a device", link_to("/dev/null"), VideoFileRefusal::not_regular},
        {"a folder", [&] { return QDir().mkdir(folder.video_path()); },
         VideoFileRefusal::not_regular},
        {"a named pipe", [&] { return ::mkfifo(video.constData(), 0600) == 0; },
         VideoFileRefusal::not_regular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one name, so the case before is cleared first. unlink removes a link and
        // not its target, but it fails on a folder, which is left to rmdir. In the first round
        // nothing is there and both failures are ignored.
        if (::unlink(video.constData()) != 0)
            ::rmdir(video.constData());
        ASSERT_TRUE(c.make());
        const OpenedVideoFile opened = open_video_file(video);
        EXPECT_EQ(opened.refusal, c.refusal);
        EXPECT_EQ(opened.file.valid(), !c.refusal.has_value());
        // The pages' rule judges the same name alike.
        const bool page_rule_accepts = folder.open(folder.video_path()).is_regular();
        EXPECT_EQ(page_rule_accepts, !c.refusal.has_value());
    }
}

TEST_F(TutorialFolderTest, KnowsWhenItIsNoLongerThere) {
    const TutorialFolder folder(path("tutorial"));
    EXPECT_TRUE(folder.present());
    ASSERT_TRUE(QDir().rename(path("tutorial"), path("moved")));
    EXPECT_FALSE(folder.present());
    // The file still exists under "moved", but its old name must no longer resolve.
    EXPECT_FALSE(folder.real_path(folder.file(u"take.avi")));
}

} // namespace
} // namespace quillon
