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
        real_ = QFileInfo(root_.path()).canonicalFilePath() + "/";
    }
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
    EXPECT_FALSE(real_path_inside(QString(), folder + "page.htm"));
    EXPECT_EQ(real_path_inside("/", "/etc/../etc"), std::optional<QString>("/etc"));
}

TEST_F(FolderFiles, ReadsOnlyRegularFilesUpToTheLimit) {
    const QString page = root_.filePath("tutorial/page.htm");
    EXPECT_EQ(read_regular_file(page, 7), std::optional<QByteArray>("content"));
    EXPECT_FALSE(read_regular_file(page, 6));
    EXPECT_EQ(read_regular_file(root_.filePath("tutorial/sub/near.htm"), 100),
              std::optional<QByteArray>("content"));
    const QString pipe = root_.filePath("tutorial/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {pipe, root_.filePath("tutorial"), QString("/dev/zero"),
                                root_.filePath("missing"), QString()})
        EXPECT_FALSE(read_regular_file(path, 1 << 20)) << path.toStdString();
}

} // namespace
} // namespace quillon
