// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The notes viewer against a hostile tutorial folder: files swapped for symbolic links while
// they are read, SVG pictures that name files elsewhere, and pictures that decode to far more
// memory than their files take. Pictures outside the folder are blue, those inside red or
// green, so that a picture that came from outside shows by its colour.

#include "platform/errors.h"
#include "platform/html_viewer.h"
#include "support/test_temp.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocument>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using quillon::HtmlViewer;

namespace {

const QColor outside_colour(0, 0, 255);

QImage solid_image(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray png_of(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool shows_colour(const QImage& image, QColor colour) {
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (QColor(pixels.pixel(x, y)) == colour)
                return true;
    return false;
}

class ViewerHostileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_TRUE(QDir().mkpath(outside()));
        ASSERT_TRUE(solid_image({8, 8}, outside_colour).save(outside() + "secret.png"));
        viewer_.resize(400, 300);
        viewer_.set_folder(folder());
    }
    void TearDown() override { QDir::setCurrent(old_working_folder_); }

    QString folder() const { return dir_.filePath("tutorial/"); }
    QString outside() const { return dir_.filePath("outside/"); }
    void write(const QString& path, const QByteArray& bytes) const {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QImage image_of(const QString& name) const {
        return viewer_.document()
            ->resource(QTextDocument::ImageResource, QUrl(name))
            .value<QImage>();
    }

    QTemporaryDir dir_{quillon::testing::test_temp_template("hostile files")};
    QString old_working_folder_ = QDir::currentPath();
    HtmlViewer viewer_;
};

// A thread swaps the picture and the page between a file and a symbolic link to a file
// outside while the viewer loads the page, again and again: what was shown is always the
// file inside, never the one outside.
TEST_F(ViewerHostileFiles, AFileSwappedForALinkOutsideIsNeverShown) {
    ASSERT_TRUE(solid_image({8, 8}, Qt::red).save(folder() + "inside.png"));
    QByteArray page = "<p>inside page</p>";
    for (int i = 0; i < 20; ++i)
        page += "<img src=\"pic.png?" + QByteArray::number(i) + "\">";
    write(folder() + "inside.htm", page);
    write(outside() + "secret.htm", "<p>secret page</p>");
    const auto swap_target = [&](const QString& name, const QString& inside,
                                 const QString& secret) {
        return std::pair(QFile::encodeName(folder() + name),
                         std::pair(QFile::encodeName(inside), QFile::encodeName(secret)));
    };
    const auto targets = {
        swap_target("pic.png", folder() + "inside.png", outside() + "secret.png"),
        swap_target("page.htm", folder() + "inside.htm", outside() + "secret.htm")};
    for (const auto& [name, sources] : targets)
        ASSERT_EQ(::link(sources.first.constData(), name.constData()), 0);

    std::atomic<bool> done{false};
    std::thread swapper([&] {
        const QByteArray spare = QFile::encodeName(folder() + "spare");
        for (bool to_link = true; !done; to_link = !to_link) {
            for (const auto& [name, sources] : targets) {
                ::unlink(spare.constData());
                const int made = to_link ? ::symlink(sources.second.constData(), spare.constData())
                                         : ::link(sources.first.constData(), spare.constData());
                if (made == 0)
                    std::rename(spare.constData(), name.constData());
            }
        }
    });
    int pictures_shown = 0;
    int outside_shown = 0;
    for (int round = 0; round < 150; ++round) {
        viewer_.load_html_lines({}); // the next load reads every file again
        try {
            viewer_.load_file(folder() + "page.htm");
        } catch (const quillon::UserError&) {
            continue; // the page was a link outside at that moment: refused
        }
        if (viewer_.document()->toPlainText().contains("secret"))
            ++outside_shown;
        for (int i = 0; i < 20; ++i) {
            const QImage image = image_of("pic.png?" + QString::number(i));
            pictures_shown += image.size() == QSize(8, 8);
            outside_shown += shows_colour(image, outside_colour);
        }
    }
    done = true;
    swapper.join();
    EXPECT_EQ(outside_shown, 0);
    EXPECT_GT(pictures_shown, 0); // the swap let the file inside through at times
}

// SVG pictures of the folder and of data addresses in the page name a picture outside by
// its full path, relative to the working folder, through a nested SVG and through a style
// sheet: the SVG shows (its green square), the picture outside does not.
TEST_F(ViewerHostileFiles, SvgPicturesShowWithoutFilesTheyName) {
    QDir::setCurrent(outside());
    write(outside() + "blue.css", "rect { fill: #0000ff }");
    const auto svg = [](const QByteArray& inner, const QByteArray& prologue = {}) {
        return prologue +
               "<svg xmlns=\"http://www.w3.org/2000/svg\" "
               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" height=\"40\">"
               "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#00ff00\"/>" +
               inner + "</svg>";
    };
    const auto image_element = [](const QByteArray& href) {
        return "<image x=\"10\" y=\"10\" width=\"30\" height=\"30\" xlink:href=\"" + href + "\"/>";
    };
    const QByteArray absolute = QFile::encodeName(outside() + "secret.png");
    const QByteArray nested =
        "data:image/svg+xml;base64," + svg(image_element(absolute)).toBase64();
    const std::pair<const char*, QByteArray> pictures[] = {
        {"absolute.svg", svg(image_element(absolute))},
        {"relative.svg", svg(image_element("secret.png"))},
        {"plain-href.svg",
         svg("<image x=\"10\" y=\"10\" width=\"30\" height=\"30\" href=\"" + absolute + "\"/>")},
        {"nested.svg", svg(image_element(nested))},
        {"sheet.svg", svg("", "<?xml-stylesheet type=\"text/css\" href=\"" +
                                  QFile::encodeName(outside() + "blue.css") + "\"?>")},
        {"named-png.png", svg(image_element(absolute))},
    };
    QByteArray page;
    QStringList names;
    for (const auto& [name, bytes] : pictures) {
        write(folder() + name, bytes);
        page += "<img src=\"" + QByteArray(name) + "\">";
        names << name;
    }
    const QByteArray data_address =
        "data:image/svg+xml;base64," + svg(image_element(absolute)).toBase64();
    page += "<img src=\"" + data_address + "\">";
    names << QString::fromLatin1(data_address);
    write(folder() + "page.htm", page);

    viewer_.load_file(folder() + "page.htm");
    for (const QString& name : names) {
        SCOPED_TRACE(name.left(60).toStdString());
        const QImage image = image_of(name);
        EXPECT_EQ(image.size(), QSize(40, 40));
        EXPECT_TRUE(shows_colour(image, QColor(0, 255, 0)));
        EXPECT_FALSE(shows_colour(image, outside_colour));
    }
}

// Pictures of 5,600 x 5,600 pixels in files of a hundred kilobytes, one of them named many
// times: each picture is decoded once, however often it is named, and past the page's budget
// for decoded pictures the rest show as the small sign of a missing picture.
TEST_F(ViewerHostileFiles, PicturesPastThePageBudgetShowAsMissing) {
    const QSize huge(5600, 5600);
    // Other pictures of the same pixels: bytes after the end of a PNG file are not read.
    const QByteArray png = png_of(solid_image(huge, Qt::red));
    for (int i = 0; i < 4; ++i)
        write(folder() + QString("bomb%1.png").arg(i), png + QByteArray(i, '\0'));
    QStringList names;
    for (int i = 0; i < 8; ++i)
        names << QString("bomb0.png?%1").arg(i);
    names << "bomb1.png"
          << "bomb2.png"
          << "bomb3.png";
    names << "data:image/png;base64," + QString::fromLatin1((png + "\n").toBase64());
    QByteArray page = "<p>bombs</p>";
    for (const QString& name : names)
        page += "<img width=\"20\" height=\"20\" src=\"" + name.toUtf8() + "\">";
    write(folder() + "page.htm", page);

    viewer_.load_file(folder() + "page.htm");
    QSet<qint64> decoded;
    qint64 decoded_bytes = 0;
    int placeholders = 0;
    for (const QString& name : names) {
        const QImage image = image_of(name);
        ASSERT_FALSE(image.isNull()) << name.left(40).toStdString();
        if (image.size() != huge) {
            EXPECT_LE(image.width(), 64);
            ++placeholders;
        } else if (!decoded.contains(image.cacheKey())) {
            decoded.insert(image.cacheKey());
            decoded_bytes += image.sizeInBytes();
        }
    }
    EXPECT_EQ(image_of("bomb0.png?0").cacheKey(), image_of("bomb0.png?7").cacheKey());
    EXPECT_EQ(image_of("bomb0.png?3").size(), huge);
    EXPECT_LE(decoded_bytes, 256 * 1024 * 1024);
    EXPECT_GE(placeholders, 2); // bomb2 or bomb3 and the data address past the budget
}

} // namespace
