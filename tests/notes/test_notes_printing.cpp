// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Printing the notes to PDF with the real viewer and QPrinter, read back with poppler.

#include "notes/notes_printing.h"
#include "notes/print_header.h"
#include "platform/errors.h"
#include "platform/html_viewer.h"
#include "support/test_temp.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace quillon;

namespace {

TEST(PrintHeader, LinesAsSpecifiedWithValuesUnescaped) {
    const QStringList lines =
        print_header_lines("17/12/2026", "00:15:42", "A <b>bold</b> title", 3, 7);
    const QStringList expected = {
        R"(<HTML><BODY BGCOLOR="#FFFFFF">)",
        R"(<SPAN STYLE="FONT-WEIGHT:NORMAL; COLOR:#000000; FONT-FAMILY:'Arial';">)",
        R"(<TABLE WIDTH="100%" COLS="3" ROWS="1"><TR>)",
        R"(<TD ALIGN=LEFT><SPAN STYLE="FONT-SIZE:11PX;">printed from Quillon Video notes &nbsp;on  &nbsp;17/12/2026 &nbsp;at &nbsp;00:15:42</SPAN></TD>)",
        R"(<TD ALIGN=CENTER><SPAN STYLE="FONT-SIZE:14PX;">A <b>bold</b> title</SPAN></TD>)",
        R"(<TD WIDTH="25%" ALIGN=RIGHT><SPAN STYLE="FONT-SIZE:14PX;">page&nbsp;&nbsp;&nbsp;<SPAN STYLE="FONT-SIZE:18PX;">3</SPAN>&nbsp;&nbsp;&nbsp;of&nbsp;&nbsp;7</SPAN></TD>)",
        R"(</TR></TABLE><HR NOSHADE COLOR=BLACK SIZE=1>)",
        R"(</SPAN></BODY></HTML>)",
    };
    EXPECT_EQ(lines, expected);
}

class NotesPrintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        viewer_.resize(400, 300);
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setPageSize(QPageSize(QPageSize::A4));
        printer_.setOutputFileName(pdf_path());
    }
    void TearDown() override { viewer_.set_print_scale(1); }

    QString pdf_path() const { return dir_.filePath("notes.pdf"); }

    void load(const QByteArray& html) {
        const QString path = dir_.filePath("page.htm");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
        file.close();
        viewer_.load_file(path);
    }

    static QByteArray paragraphs(int count, const QByteArray& title = "Course notes") {
        QByteArray html = title.isEmpty() ? "<html><body>"
                                          : "<html><head><title>" + title + "</title></head><body>";
        for (int i = 0; i < count; ++i)
            html += "<p>para " + QByteArray::number(1000 + i) + " words of the note</p>";
        return html + "</body></html>";
    }

    int count() {
        print_page_count_ = count_print_pages(
            viewer_, printer_, notes_page_header(viewer_, print_page_count_, header_lines_));
        return print_page_count_;
    }

    // Loads a page of paragraphs that prints on exactly `pages` pages.
    void load_pages(int pages) {
        int low = 1, high = 4000;
        while (low < high) { // the fewest paragraphs that need `pages` pages
            const int middle = (low + high) / 2;
            load(paragraphs(middle));
            if (count() < pages)
                low = middle + 1;
            else
                high = middle;
        }
        load(paragraphs(low));
        ASSERT_EQ(count(), pages);
    }

    void print_choice(bool range, int from = 1, int to = 1) {
        print_chosen_pages(viewer_, printer_, {true, range, from, to}, print_page_count_,
                           header_lines_, nullptr);
    }

    static QString run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The text of each page, non-breaking spaces and runs of blanks made single blanks.
    QStringList pdf_pages() {
        QString text = run("pdftotext", {"-layout", pdf_path(), "-"});
        text.replace(QChar(0xA0), u' ');
        text.replace(QRegularExpression("[ \\t]+"), " ");
        QStringList pages = text.split(u'\f');
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    QString pdf_info(const QString& field) {
        const QRegularExpression line("^" + field + ":[ \\t]*(.*)$",
                                      QRegularExpression::MultilineOption);
        return line.match(run("pdfinfo", {pdf_path()})).captured(1).trimmed();
    }

    QTemporaryDir dir_{quillon::testing::test_temp_template("printing")};
    HtmlViewer viewer_;
    QPrinter printer_{QPrinter::HighResolution};
    int print_page_count_ = 1;
    QStringList header_lines_;
};

TEST_F(NotesPrintingTest, RangePrintsItsPagesWithTheTotalInTheHeader) {
    load_pages(7);
    bool events_ran = false;
    QTimer::singleShot(0, [&] { events_ran = true; });
    print_choice(true, 3, 4);
    EXPECT_TRUE(events_ran); // pending events run between pages

    const QStringList pages = pdf_pages();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("page 3 of 7")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains("page 4 of 7")) << pages[1].toStdString();
    EXPECT_TRUE(pages[0].contains("printed from Quillon Video notes on "));
    EXPECT_TRUE(pages[0].contains("Course notes"));
    EXPECT_FALSE(pages[0].contains("para 1000")); // pages 1 and 2 are skipped, not printed
    EXPECT_EQ(pdf_info("Title"), "Course notes");
}

TEST_F(NotesPrintingTest, AllPagesPrintToTheEnd) {
    load_pages(7);
    print_choice(false);
    const QStringList pages = pdf_pages();
    ASSERT_EQ(pages.size(), 7);
    EXPECT_TRUE(pages[0].contains("para 1000"));
    EXPECT_TRUE(pages[6].contains("page 7 of 7")) << pages[6].toStdString();
    EXPECT_TRUE(header_lines_.value(5).contains(">7</SPAN>")); // the last header built

    print_choice(true, 6, 12); // a range past the end stops at the end
    EXPECT_EQ(pdf_pages().size(), 2);
}

TEST_F(NotesPrintingTest, OnePageWithoutTitle) {
    load(paragraphs(3, "Titled before"));
    count();
    print_choice(false);
    ASSERT_EQ(pdf_info("Title"), "Titled before");
    load(paragraphs(3, ""));
    EXPECT_EQ(count(), 1);
    print_choice(false);
    const QStringList pages = pdf_pages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("page 1 of 1"));
    EXPECT_EQ(pdf_info("Title"), ""); // the job is not named after the one before
    EXPECT_EQ(header_lines_.value(4),
              R"(<TD ALIGN=CENTER><SPAN STYLE="FONT-SIZE:14PX;"></SPAN></TD>)");
}

TEST_F(NotesPrintingTest, TextSizeScalesThePrintedText) {
    load(paragraphs(300));
    const int normal = count();
    auto word_height = [&] {
        const QString boxes = run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf_path(), "-"});
        const QRegularExpression word(
            R"re(yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">para</word>)re");
        const QRegularExpressionMatch m = word.match(boxes);
        EXPECT_TRUE(m.hasMatch());
        return m.captured(2).toDouble() - m.captured(1).toDouble();
    };
    print_choice(true, 1, 1);
    const double normal_height = word_height(); // in points: 12 pt text and its line
    EXPECT_GT(normal_height, 12.0);
    EXPECT_LT(normal_height, 12.0 * 1.25);

    viewer_.set_pixels_per_inch(216); // 200 %: the notes window also sets the scale
    viewer_.set_print_scale(108.0 / 216);
    load(paragraphs(300));
    const int doubled = count();
    EXPECT_GE(doubled, normal * 17 / 10);
    EXPECT_LE(doubled, normal * 23 / 10 + 1);
    print_choice(true, 2, 2);
    EXPECT_NEAR(word_height(), 2 * normal_height, 0.5);
    // The header is twice as large too and may wrap past the top margin, which cuts its top.
    EXPECT_TRUE(header_lines_.value(5).contains(
        QStringLiteral(">2</SPAN>&nbsp;&nbsp;&nbsp;of&nbsp;&nbsp;%1<").arg(doubled)));
}

TEST_F(NotesPrintingTest, PageBackgroundIsLeftOutTableBackgroundsPrinted) {
    const auto colour_counts = [&](QRgb a, QRgb b) {
        run("pdftoppm",
            {"-r", "20", "-png", "-f", "1", "-l", "1", pdf_path(), dir_.filePath("shot")});
        const QStringList shots = QDir(dir_.path()).entryList({"shot*.png"});
        EXPECT_EQ(shots.size(), 1);
        const QImage image(dir_.filePath(shots.value(0)));
        std::pair<int, int> counts{0, 0};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
                counts.first += pixel == (a & 0xFFFFFF);
                counts.second += pixel == (b & 0xFFFFFF);
            }
        QFile::remove(dir_.filePath(shots.value(0)));
        return counts;
    };
    const QByteArray table = "<table bgcolor=\"#FF0000\" width=\"300\"><tr><td>red cell<br>"
                             "second line<br>third line</td></tr></table>";
    load("<html><body>" + table + "</body></html>"); // the viewer's own light cyan
    count();
    print_choice(false);
    auto [cyan, red] = colour_counts(qRgb(238, 255, 255), qRgb(255, 0, 0));
    EXPECT_EQ(cyan, 0);
    EXPECT_GT(red, 20);

    load("<html><body bgcolor=\"#00FF00\">" + table + "</body></html>");
    count();
    print_choice(false);
    auto [green, red_again] = colour_counts(qRgb(0, 255, 0), qRgb(255, 0, 0));
    EXPECT_EQ(green, 0);
    EXPECT_GT(red_again, 20);
}

TEST_F(NotesPrintingTest, TableBordersPrintBlackOnAGreyscalePrinter) {
    load("<html><body><table border=\"4\" width=\"300\"><tr><td height=\"100\">&nbsp;"
         "</td></tr></table></body></html>");
    const auto black_pixels = [&] {
        print(viewer_, printer_, 1, 1, nullptr,
              nullptr); // no header: the border is all that is drawn
        run("pdftoppm", {"-r", "40", "-png", pdf_path(), dir_.filePath("border")});
        const QStringList shots = QDir(dir_.path()).entryList({"border*.png"});
        const QImage image(dir_.filePath(shots.value(0)));
        QFile::remove(dir_.filePath(shots.value(0)));
        int black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                black += (image.pixel(x, y) & 0xFFFFFF) == 0;
        return black;
    };
    EXPECT_EQ(black_pixels(), 0); // in colour: the light and dark grey of raised borders
    printer_.setColorMode(QPrinter::GrayScale);
    EXPECT_GT(black_pixels(), 50);
}

TEST_F(NotesPrintingTest, NothingShownCountsNoPagesAndPrintsNothing) {
    EXPECT_EQ(count(), 0);
    print_choice(false);
    EXPECT_FALSE(QFile::exists(pdf_path()));
}

TEST_F(NotesPrintingTest, CancelPrintsNothing) {
    load(paragraphs(3));
    count();
    print_chosen_pages(viewer_, printer_, PrintChoice{}, print_page_count_, header_lines_, nullptr);
    EXPECT_FALSE(QFile::exists(pdf_path()));
}

// Between pages the job lets events run; a page loaded or a text size changed then (a link
// click, Ctrl+wheel, a reload) must not disturb the job, which prints what it started with.
TEST_F(NotesPrintingTest, PageAndTextSizeChangedDuringTheJob) {
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir_.filePath("dot.png")));
    QByteArray html = "<html><head><title>Long notes</title></head><body>";
    for (int i = 0; i < 7000; ++i) {
        html += "<p>para " + QByteArray::number(10000 + i) + " words of the note</p>";
        if (i % 500 == 0)
            html += "<p><img src=\"dot.png\"></p>";
    }
    load(html + "</body></html>");
    const int pages = count();
    ASSERT_GE(pages, 200);

    const QString other = dir_.filePath("other.htm");
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(paragraphs(20, "Other page"));
    file.close();
    int changes = 0;
    QTimer meddler;
    QObject::connect(&meddler, &QTimer::timeout, [&] {
        ++changes;
        // A link loads a page, or the text size changes: new scale and resolution, and the
        // page shown is loaded again. Either way the page the job began with is gone.
        if (changes % 2 == 0) {
            const int ppi = changes % 4 ? 216 : 54;
            viewer_.set_pixels_per_inch(ppi);
            viewer_.set_print_scale(108.0 / ppi);
        }
        viewer_.load_file(other);
    });
    meddler.start(5);
    print_choice(false);
    meddler.stop();
    EXPECT_GE(changes, 20);

    EXPECT_EQ(pdf_info("Pages"), QString::number(pages));
    const QStringList printed = pdf_pages();
    ASSERT_EQ(printed.size(), pages);
    EXPECT_TRUE(printed.first().contains("para 10000"));
    EXPECT_TRUE(printed.last().contains("para 16999")) << printed.last().toStdString();
    EXPECT_TRUE(printed.last().contains(QStringLiteral("page %1 of %1").arg(pages)));
    for (const QString& page : printed)
        ASSERT_TRUE(page.contains("Long notes")) << page.toStdString(); // the job's own title
    EXPECT_EQ(pdf_info("Title"), "Long notes");
}

// Files of this process may grow to no more than the limit while it stands, as on a disk
// that fills up while the print is written; a write past it fails instead of ending the
// process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved_), 0);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = SIG_DFL;
};

QByteArray file_contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A print that runs out of room is reported and leaves no broken file: an earlier print of
// the same name stands whole, a new name is not made. The print after it comes out whole.
TEST_F(NotesPrintingTest, APrintThatRunsOutOfRoomLeavesNoBrokenFileAndTheNextOneComesOut) {
    load(paragraphs(400, "Full disk"));
    count();
    print_choice(false);
    const QByteArray earlier = file_contents(pdf_path());
    ASSERT_TRUE(earlier.trimmed().endsWith("%%EOF"));
    const QString fresh = dir_.filePath("fresh.pdf");
    {
        const FileSizeLimit full(4096);
        EXPECT_THROW(print_choice(false), UserError);
        printer_.setOutputFileName(fresh);
        EXPECT_THROW(print_choice(false), UserError);
    }
    EXPECT_TRUE(file_contents(pdf_path()) == earlier) << "the earlier print was overwritten";
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
              "notes.pdf page.htm");

    printer_.setOutputFileName(pdf_path());
    print_choice(false);
    const QStringList printed = pdf_pages();
    ASSERT_EQ(printed.size(), print_page_count_);
    EXPECT_TRUE(printed.last().contains("para 1399")) << printed.last().toStdString();
}

TEST_F(NotesPrintingTest, PrinterFailureIsReported) {
    load(paragraphs(3));
    count();
    printer_.setOutputFileName(dir_.filePath("no/such/folder/notes.pdf"));
    EXPECT_THROW(print_choice(false), UserError);
}

} // namespace
