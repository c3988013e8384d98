// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The notes checker on tutorial folders made by the test: a clean one, then one problem at a
// time, each found with its file, line and message, and nothing else reported.

#include "notes/notes_checker.h"
#include "support/tutorial_folder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace quillon {
namespace {

using testing::TemporaryTutorial;

// Builds tutorial folders on disk and runs the checker over them. CleanTutorial writes a folder
// without problems. Two table-driven tests make a fresh one for each case, let the case's function
// spoil it, run check() and compare the one problem that must come back. The remaining tests look
// at the order of several problems, at a missing or unreadable video, at the exit status and at
// the search for invalid bytes. Frame counts are passed in as plain values, here 100 frames
// numbered 0 to 99, so no test needs a real video.
constexpr std::uint32_t video_frames = 100;

// The notes of the clean tutorial, one element a line: line 1 is the first of these.
QByteArray clean_notes() {
    // The tests replace these lines by number and expect problems at those numbers, so a line
    // added or removed here shifts the expectations of nearly every case. The anchor 00099_b sits
    // on the last frame of a 100-frame video, the highest frame that passes. The image path with a
    // backslash must find pictures/small.png.
    return "<html><head><title>Notes</title></head><body>\n"    // 1
           "<h2><a name=\"00000_0\">Start</a></h2>\n"           // 2
           "<p><a href=\"#00010_a\">to the next note</a></p>\n" // 3
           "<h2><a name=\"00010_a\">Step</a></h2>\n"            // 4
           "<p><a href=\"_more.htm#detail\">more</a> <a href=\"video_help.htm\">help</a></p>\n"
           "<p><a href=\"https://example.org/\">web</a> <a href=\"play\">play</a></p>\n" // 6
           "<p><img src=\"shot.png\"> <img src=\"pictures\\small.png\"></p>\n"           // 7
           "<h2><a name=\"00099_b\">Last frame</a></h2>\n"                               // 8
           "</body></html>\n";
}

// A picture file of the given size and format.
QByteArray picture_file(QSize size, QImage::Format format = QImage::Format_RGB32,
                        const char* type = "PNG") {
    QImage image(size, format);
    // Draws one pixel in every third column. The row is x % height, so it stays inside a picture
    // wider than it is high: at 64x48, x = 48 goes back to row 0.
    image.fill(Qt::white);
    for (int x = 0; x < size.width(); x += 3) // something for the encoder to keep
        image.setPixel(x, x % size.height(), 0);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the encoded picture can be returned without
    // reading it back.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
    // functions returning void.
    EXPECT_TRUE(image.save(&buffer, type));
    return bytes;
}

// The first half of a PNG file whose pixels take most of it: its header is whole, its
// pixels are not.
QByteArray png_cut_short() {
    // Noise hardly compresses, so the pixel data makes up nearly the whole file and the cut at
    // half its size falls inside it. The fixed start value gives the same pixels on every run.
    QImage image(32, 32, QImage::Format_RGB32);
    std::uint32_t value = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Unsigned arithmetic wraps at 32 bits, which the generator relies on. Its lowest bits
            // repeat after short periods, so the shift by 8 drops them and leaves 24 bits for red,
            // green and blue.
            value = value * 1103515245u + 12345u;
            image.setPixel(x, y, value >> 8);
        }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    // The PNG signature and the header chunk take the first 33 bytes, far less than half of the
    // file, so they survive the cut.
    return png.left(png.size() / 2);
}

// A tutorial folder that passes the check until a test changes it. Changes go through folder or
// replace_line and add up, so a test can plant several problems before it calls check().
class CleanTutorial {
public:
    CleanTutorial() {
        folder.write("video_notes.htm", clean_notes());
        // The link here is a command word and not a file name, so the folder needs no file called
        // install_codec.
        folder.write("video_no_codec.htm", "<html><body><a href=\"install_codec\">install</a>"
                                           "</body></html>\n");
        folder.write("video_help.htm", "<html><body>Help</body></html>\n");
        folder.write("more.htm", "<html><body><p id=\"detail\">More</p>\n"
                                 "<a href=\"_video_notes.htm\">back</a></body></html>\n");
        folder.write("shot.png", picture_file({64, 48}));
        QDir().mkdir(folder.path() + "pictures");
        // BMP data under a .png name: the clean tutorial must pass with it, so a picture is
        // accepted by its content even where its extension says otherwise.
        folder.write("pictures/small.png", picture_file({8, 8}, QImage::Format_ARGB32, "BMP"));
        // An empty file will do, because check() states the frame count itself and the exit status
        // test supplies its own frame counter.
        folder.write("video_video.avi", "");
    }
    std::vector<NotesProblem> check(std::uint32_t frames = video_frames) const {
        // The first value says whether the video is there and the second how many frames it has.
        // std::nullopt in its place stands for a video that cannot be opened.
        return check_tutorial(folder.path(), VideoFacts{true, frames, {}});
    }
    // Replaces the line of a page (from 1) with another.
    void replace_line(const QString& page, int line, const QByteArray& text) const {
        // Splitting and joining at the newline keeps all other lines and their numbers, as long as
        // the new text holds no newline itself. The line must exist, since the index is not
        // checked. The file is closed before the same path is written again.
        QFile file(folder.path() + page);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = file.readAll().split('\n');
        file.close();
        lines[line - 1] = text;
        folder.write(page, lines.join('\n'));
    }

    // Its path ends in "/", which is why file names are appended to it directly throughout the
    // tests.
    TemporaryTutorial folder;
};

void make_executable(const QString& path) {
    // Adds the bit to the permissions the file already has, so it stays readable for the checker.
    EXPECT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
}

// Gives one line of text for each problem and an empty string for none. Comparing this text, or
// printing it when a count is wrong, shows what was found and not just how many.
std::string listed(const std::vector<NotesProblem>& problems) {
    std::string text;
    for (const NotesProblem& problem : problems)
        text += problem_line(problem).toStdString() + "\n";
    return text;
}

TEST(NotesChecker, ACleanTutorialHasNoProblems) {
    CleanTutorial tutorial;
    EXPECT_EQ(listed(tutorial.check()), "");
    // On a disk formatted for Windows every file carries the executable bit: pages are
    // still pages, and a Windows installer is no program of this system.
    tutorial.folder.write("video_tscc.exe", "MZ");
    // The two pages contain HTML and the installer starts with "MZ", so the bit alone must not
    // turn them into programs. The cases with a shell script and an ELF file under companion names
    // show the opposite result.
    for (const char* name : {"video_notes.htm", "video_no_codec.htm", "video_tscc.exe"})
        make_executable(tutorial.folder.path() + name);
    EXPECT_EQ(listed(tutorial.check()), "");
    // One element named alike by its NAME and its id is one place.
    tutorial.replace_line(
        "video_notes.htm", 6,
        "<p><a name=\"web\" id=\"web\" href=\"https://example.org/\">web</a></p>");
    EXPECT_EQ(listed(tutorial.check()), "");
}

// Each case spoils one thing and must yield exactly one problem. A change that would cause a
// second one, such as removing a file that a page links to, has to replace the link as well.
TEST(NotesChecker, FindsEachProblemAtItsLine) {
    struct Case {
        const char* name;
        std::function<void(const CleanTutorial&)> make;
        QString file;
        int line;
        QString message;
    };
    // Makes the function for the common case of one changed line in the notes. It captures by
    // value because the returned function runs later, when the arguments of this call are gone.
    const auto notes_line = [](int line, QByteArray text) {
        return [=](const CleanTutorial& t) {
            t.replace_line("video_notes.htm", line, text);
        };
    };
    // Frame messages give a NAME in capitals, so 00100_b is expected as 00100_B. With 100 frames
    // the last one is 99, so frame 100 is the first that is too high. The cases on letter case
    // show that an id and a NAME can clash even when both are written 00010_a in the page.
    const Case cases[] = {
        {"no first note", notes_line(2, "<h2>Start</h2>"), "video_notes.htm", 1,
         "no anchor 00000_0, so the player finds no notes"},
        {"anchor before the first note", notes_line(1, "<html><body><a name=\"0000\"></a>"),
         "video_notes.htm", 1, "anchor '0000' sorts before 00000_0, so the player finds no notes"},
        {"names differing in case", notes_line(6, "<p id=\"00010_a\">again</p>"), "video_notes.htm",
         6,
         "anchor '00010_a' differs only in letter case from anchor '00010_A' on line 4; the "
         "player keeps only one of them"},
        {"NAMEs differing in case", notes_line(6, "<p><a name=\"00010_A\">again</a></p>"),
         "video_notes.htm", 6,
         "anchor '00010_A' differs only in letter case from anchor '00010_a' on line 4; the "
         "player keeps only one of them"},
        {"id differing in case from a NAME", notes_line(6, "<p id=\"00010_A\">again</p>"),
         "video_notes.htm", 6,
         "anchor '00010_A' differs only in letter case from anchor '00010_a' on line 4; the "
         "player keeps only one of them"},
        {"note past the last frame", notes_line(8, "<h2><a name=\"00100_b\">After</a></h2>"),
         "video_notes.htm", 8,
         "anchor '00100_B' is at frame 100, past the last frame of the video (99)"},
        {"note past frame 99999", notes_line(8, "<h2><a name=\"100200_b\">After</a></h2>"),
         "video_notes.htm", 8,
         "anchor '100200_B' is at frame 100200, past the last frame of the video (99)"},
        {"note name without a frame", notes_line(8, "<h2><a name=\"0012a_b\">After</a></h2>"),
         "video_notes.htm", 8,
         "anchor '0012A_B' has no frame number the player can read (the digits before its '_', "
         "at least five)"},
        {"seek link to no anchor", notes_line(3, "<p><a href=\"#00011_a\">next</a></p>"),
         "video_notes.htm", 3, "link '#00011_a' goes to no anchor of this page"},
        {"missing page", notes_line(5, "<p><a href=\"_less.htm\">less</a></p>"), "video_notes.htm",
         5, "link '_less.htm' loads a page that does not exist"},
        {"page outside the folder", notes_line(5, "<p><a href=\"_../../../etc/hosts\">x</a></p>"),
         "video_notes.htm", 5,
         "link '_../../../etc/hosts' loads a page outside the tutorial folder"},
        {"missing anchor of another page",
         notes_line(5, "<p><a href=\"_more.htm#nothing\">more</a></p>"), "video_notes.htm", 5,
         "link '_more.htm#nothing' goes to no anchor of that page"},
        {"problem on a page reached by a link",
         [](const CleanTutorial& t) { t.replace_line("more.htm", 2, "<a href=\"#x\">x</a>"); },
         "more.htm", 2, "link '#x' goes to no anchor of this page"},
        {"missing file", notes_line(6, "<p><a href=\"exercise.txt\">exercise</a></p>"),
         "video_notes.htm", 6, "link 'exercise.txt' opens a file that does not exist"},
        // Only the exact command words are commands: "Play" names a file of the folder.
        {"command word in the wrong case", notes_line(6, "<p><a href=\"Play\">play</a></p>"),
         "video_notes.htm", 6, "link 'Play' opens a file that does not exist"},
        {"file outside the folder", notes_line(6, "<p><a href=\"../exercise.txt\">x</a></p>"),
         "video_notes.htm", 6, "link '../exercise.txt' opens a file outside the tutorial folder"},
        {"program with the executable bit",
         [](const CleanTutorial& t) {
             t.folder.write("tool.sh", "#!/bin/sh\n");
             // Sets the whole set of permissions: the owner may read, write and execute, and
             // nobody else has access.
             QFile::setPermissions(t.folder.path() + "tool.sh",
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
             t.replace_line("video_notes.htm", 6, "<p><a href=\"tool.sh\">tool</a></p>");
         },
         "video_notes.htm", 6, "link 'tool.sh' starts a program"},
        {"Windows program",
         [](const CleanTutorial& t) {
             // Unlike tool.sh, this file is not given the executable bit, and its extension is in
             // capitals. It must be reported all the same.
             t.folder.write("setup.EXE", "MZ");
             t.replace_line("video_notes.htm", 6, "<p><a href=\"setup.EXE\">setup</a></p>");
         },
         "video_notes.htm", 6, "link 'setup.EXE' starts a program"},
        {"tags nested too deep to show",
         notes_line(6, "<p>" + QByteArray("<span>").repeated(200) + "deep</p>"), "video_notes.htm",
         6,
         "tags nested more than 128 deep from here on; the player shows their text without them"},
        {"tables nested too deep to lay out",
         notes_line(6, QByteArray("<table><tr><td>").repeated(14) + "x" +
                           QByteArray("</table>").repeated(14)),
         "video_notes.htm", 6,
         "nested tables here would take the player too long to lay out; it shows this one as "
         "plain blocks"},
        {"missing image", notes_line(7, "<p><img src=\"shot2.png\"></p>"), "video_notes.htm", 7,
         "image 'shot2.png' does not exist"},
        {"image outside by path", notes_line(7, "<p><img src=\"/etc/hosts\"></p>"),
         "video_notes.htm", 7, "image '/etc/hosts' lies outside the tutorial folder"},
        {"image outside through a symbolic link",
         [](const CleanTutorial& t) {
             // The path as written stays inside the folder and only the link's target lies
             // outside, so comparing path texts would miss this. The link has to be resolved
             // first.
             QFile::link(QUILLON_SOURCE_DIR "/README.md", t.folder.path() + "escape.png");
             t.replace_line("video_notes.htm", 7, "<p><img src=\"escape.png\"></p>");
         },
         "video_notes.htm", 7, "image 'escape.png' lies outside the tutorial folder"},
        {"byte unassigned in Windows-1252", notes_line(6, "<p>caf\xe9 \x81</p>"), "video_notes.htm",
         6, "bytes that are not valid in the page's encoding (windows-1252)"},
        {"broken UTF-8",
         [](const CleanTutorial& t) {
             t.replace_line("video_notes.htm", 1,
                            "<html><head><meta charset=\"utf-8\"></head><body>");
             t.replace_line("video_notes.htm", 6, "<p>caf\xc3\xa9 caf\xe9</p>");
         },
         "video_notes.htm", 6, "bytes that are not valid in the page's encoding (utf-8)"},
        {"missing companion page",
         [](const CleanTutorial& t) { t.folder.remove("video_no_codec.htm"); },
         "video_no_codec.htm", 1, "companion page is missing"},
        {"help page that is a script",
         [](const CleanTutorial& t) {
             // Script content and the executable bit are both set here. The clean test shows that
             // a page of HTML with the same bit is no problem.
             t.folder.write("video_help.htm", "#!/bin/sh\nrm -rf ~\n<html><body>Help</body>\n");
             make_executable(t.folder.path() + "video_help.htm");
             // (A link to it would start it: the link is found on its own.)
             t.replace_line("video_notes.htm", 5, "<p><a href=\"_more.htm#detail\">more</a></p>");
         },
         "video_help.htm", 1,
         "companion file is a program; the player opens it as a document and never starts it"},
        {"codec installer that is a Linux program",
         [](const CleanTutorial& t) {
             // The literal is split because a hex escape takes in every hex digit that follows:
             // "\x7fE" would be read as one number too large for a char.
             t.folder.write("video_tscc.exe", "\x7f"
                                              "ELF\x02\x01\x01");
             make_executable(t.folder.path() + "video_tscc.exe");
         },
         "video_tscc.exe", 1,
         "companion file is a program; the player opens it as a document and never starts it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CleanTutorial tutorial;
        // A failed ASSERT inside one of these functions leaves only that function, so the check
        // below still runs on the half-made folder.
        c.make(tutorial);
        const auto problems = tutorial.check();
        // Guards problems[0] below. A wrong count ends the whole test here, so the cases after it
        // do not run.
        ASSERT_EQ(problems.size(), 1u) << listed(problems);
        EXPECT_EQ(problems[0].file, tutorial.folder.path() + c.file);
        EXPECT_EQ(problems[0].line, c.line);
        EXPECT_EQ(problems[0].message, c.message);
    }
}

// The CRC-32 that PNG chunks carry, computed bit by bit without a table. It starts with all bits
// set and is inverted at the end, as the PNG standard requires.
std::uint32_t crc32(QByteArrayView bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise widen to
        // 0xFFFFFF89 and disturb the upper 24 bits.
        crc ^= static_cast<unsigned char>(byte);
        // 0u - (crc & 1u) is all ones when the lowest bit is set and zero when it is not, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG file whose header says it is a picture of the given size: its pixels are
// judged by the header alone.
QByteArray png_claiming(QSize size) {
    // Starts from a real picture of one pixel, so everything except the claimed size is
    // well-formed and the file stays tiny.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, "PNG");
    // Writes four bytes with the highest first, the byte order of PNG. For 100000, which is
    // 0x000186A0, they are 00 01 86 A0.
    const auto put = [&png](qsizetype at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(value >> (24 - 8 * i));
    };
    // The signature takes 8 bytes, the chunk length 4 and the type 4, so the width starts at 16
    // and the height at 20.
    put(16, std::uint32_t(size.width())); // in IHDR, after the signature, length and type
    put(20, std::uint32_t(size.height()));
    // The checksum covers the type and the 13 data bytes, 17 bytes from offset 12, and is stored
    // right after them at 29. It must be written last because it depends on the new width and
    // height; with a wrong one a decoder could reject the file as damaged and not for its size.
    put(29, crc32(QByteArrayView(png).sliced(12, 17)));
    return png;
}

// Pages and pictures the player refuses or shows otherwise than named: the checker says
// what they are, by the player's own rules.
TEST(NotesChecker, SaysWhatThePlayerRefusesToReadOrShow) {
    struct Case {
        const char* name;
        std::function<void(const CleanTutorial&)> make;
        QString file;
        int line;
        QString message;
    };
    const auto image_line = [](QByteArray images, std::function<void(const CleanTutorial&)> make) {
        return [=](const CleanTutorial& t) {
            make(t);
            t.replace_line("video_notes.htm", 7, "<p>" + images + "</p>");
        };
    };
    // Opening a named pipe for reading normally waits for a writer, and none ever comes here. A
    // checker that opened the pipe before looking at its type would hang the test.
    const auto make_pipe = [](const CleanTutorial& t, const char* name) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(t.folder.path() + name).constData(), 0600), 0);
    };
    const QByteArray svg_naming_a_file =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"20\" height=\"20\"><image width=\"20\" height=\"20\" "
        "xlink:href=\"/nowhere/secret.png\"/></svg>";
    // The same picture carried inside the address. The message is expected to quote only the first
    // 40 characters of such an address, followed by "...".
    const QByteArray svg_address = "data:image/svg+xml;base64," + svg_naming_a_file.toBase64();
    const QString svg_refusal = "is an SVG picture that names other files, which the player "
                                "leaves out: /nowhere/secret.png";
    const QString budget_refusal = "does not fit in the page's 256 MiB for decoded pictures; "
                                   "the player shows it as missing";
    const QString undecodable = "cannot be decoded as a picture; the player shows it as missing";
    QByteArray bombs;
    // The same file under 24 different queries. Only bomb3.png may be refused, so bomb1.png has to
    // count once against the budget, however often the page names it.
    for (int i = 0; i < 24; ++i)
        bombs += "<img src=\"bomb1.png?" + QByteArray::number(i) + "\">";
    bombs += "<img src=\"bomb2.png\"><img src=\"bomb3.png\">";

    // A vector and not an array, because the case with the device is added further down only where
    // devices can be made.
    std::vector<Case> cases = {
        {"notes that lead outside",
         [](const CleanTutorial& t) {
             // The page is removed first because QFile::link does not replace an existing file.
             t.folder.remove("video_notes.htm");
             QFile::link(QUILLON_SOURCE_DIR "/README.md", t.folder.path() + "video_notes.htm");
         },
         "video_notes.htm", 1, "companion page lies outside the tutorial folder"},
        {"notes larger than the player reads",
         [](const CleanTutorial& t) {
             QFile notes(t.folder.path() + "video_notes.htm");
             // The clean text stays at the start and the rest is filled up to 200 MiB, over the
             // limit of 64 MiB, so the size is the only thing to report.
             ASSERT_TRUE(notes.resize(200 * 1024 * 1024)); // sparse: never read
         },
         "video_notes.htm", 1, "the page is larger than the player reads (64 MiB)"},
        {"help page that is a named pipe",
         [=](const CleanTutorial& t) {
             t.folder.remove("video_help.htm");
             make_pipe(t, "video_help.htm");
         },
         "video_help.htm", 1, "companion page is a named pipe, not a file"},
        {"help page that is a folder",
         [](const CleanTutorial& t) {
             t.folder.remove("video_help.htm");
             QDir().mkdir(t.folder.path() + "video_help.htm");
         },
         "video_help.htm", 1, "companion page is a folder, not a file"},
        {"page link to a named pipe",
         [=](const CleanTutorial& t) {
             make_pipe(t, "pipe.htm");
             t.replace_line("video_notes.htm", 5, "<p><a href=\"_pipe.htm\">x</a></p>");
         },
         "video_notes.htm", 5, "link '_pipe.htm' loads a named pipe, not a page"},
        {"image that is a folder", image_line("<img src=\"pictures\">", [](auto&) {}),
         "video_notes.htm", 7, "image 'pictures' is a folder, not a file"},
        {"image that is a named pipe",
         image_line("<img src=\"pipe.png\">",
                    [=](const CleanTutorial& t) { make_pipe(t, "pipe.png"); }),
         "video_notes.htm", 7, "image 'pipe.png' is a named pipe, not a file"},
        {"SVG picture naming a file",
         image_line(
             "<img src=\"named.svg\">",
             [=](const CleanTutorial& t) { t.folder.write("named.svg", svg_naming_a_file); }),
         "video_notes.htm", 7, "image 'named.svg' " + svg_refusal},
        {"SVG picture in a data address naming a file",
         image_line("<img src=\"" + svg_address + "\">", [](auto&) {}), "video_notes.htm", 7,
         "image '" + QString::fromLatin1(svg_address.left(40)) + "...' " + svg_refusal},
        {"pictures past the page's budget, one of them named often",
         image_line(bombs,
                    [](const CleanTutorial& t) {
                        // Small files of large pictures (two of them fill the budget
                        // decoded), each other than the next by a byte after its end.
                        const QByteArray png = picture_file({5600, 5600}, QImage::Format_Mono);
                        // At four bytes a pixel, 5600 x 5600 pixels take 125,440,000 bytes. Two
                        // pictures need 250,880,000 and fit into 256 MiB, which is 268,435,456
                        // bytes; a third does not.
                        for (int i = 1; i <= 3; ++i)
                            t.folder.write(QString("bomb%1.png").arg(i), png + QByteArray(i, '\0'));
                    }),
         "video_notes.htm", 7, "image 'bomb3.png' " + budget_refusal},
        {"picture cut short",
         image_line("<img src=\"cut.png\">",
                    [](const CleanTutorial& t) { t.folder.write("cut.png", png_cut_short()); }),
         "video_notes.htm", 7, "image 'cut.png' " + undecodable},
        {"text file named as a picture",
         image_line("<img src=\"pic.png\">",
                    [](const CleanTutorial& t) { t.folder.write("pic.png", "not a picture\n"); }),
         "video_notes.htm", 7, "image 'pic.png' " + undecodable},
        {"empty picture file",
         image_line("<img src=\"empty.gif\">",
                    [](const CleanTutorial& t) { t.folder.write("empty.gif", ""); }),
         "video_notes.htm", 7, "image 'empty.gif' " + undecodable},
        {"picture in a data address cut short",
         image_line("<img src=\"data:image/png;base64," + png_cut_short().toBase64() + "\">",
                    [](auto&) {}),
         "video_notes.htm", 7,
         "image 'data:image/png;base64,iVBORw0KGgoAAAANSU...' " + undecodable},
        {"huge picture in a tiny file",
         image_line("<img src=\"huge.png\">",
                    [](const CleanTutorial& t) {
                        // The claimed 100000 x 100000 pixels would need 40 GB at four bytes each,
                        // so the budget has to be applied before any memory is set aside for them.
                        t.folder.write("huge.png", png_claiming({100000, 100000}));
                    }),
         "video_notes.htm", 7, "image 'huge.png' " + budget_refusal},
    };
    // Devices can be made only with the privilege to make them (as CI has).
    TemporaryTutorial probe;
    const QByteArray device = QFile::encodeName(probe.path() + "null");
    // Simply trying to make a device is the test for the privilege. If it fails, the case is left
    // out and the others still run. The trial uses a folder of its own, so no tutorial contains
    // the device by accident.
    if (::mknod(device.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        cases.push_back(
            {"image that is a device",
             image_line("<img src=\"null.png\">",
                        [](const CleanTutorial& t) {
                            ::mknod(QFile::encodeName(t.folder.path() + "null.png").constData(),
                                    S_IFCHR | 0600, makedev(1, 3));
                        }),
             "video_notes.htm", 7, "image 'null.png' is a device, not a file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CleanTutorial tutorial;
        c.make(tutorial);
        const auto problems = tutorial.check();
        // Unlike the loop of the previous table, a wrong count here only skips the rest of this
        // case, so one run shows every case that fails.
        EXPECT_EQ(problems.size(), 1u) << listed(problems);
        if (problems.size() != 1)
            continue;
        EXPECT_EQ(problems[0].file, tutorial.folder.path() + c.file);
        EXPECT_EQ(problems[0].line, c.line);
        EXPECT_EQ(problems[0].message, c.message);
    }
}

// One run says all: notes are checked against the video also while the start anchor is
// wrong, and each page lists its problems in line order, after those of the folder as a whole.
TEST(NotesChecker, ReportsEveryProblemOfOneRunInLineOrder) {
    CleanTutorial tutorial;
    const QString notes = tutorial.folder.path() + "video_notes.htm:";
    tutorial.folder.remove("video_help.htm");
    tutorial.replace_line("video_notes.htm", 2, "<h2>Start <img src=\"shot2.png\"></h2>");
    tutorial.replace_line("video_notes.htm", 3, "<p><a href=\"#00011_a\">next</a></p>");
    tutorial.replace_line("video_notes.htm", 6, "<p><a name=\"00010_A\">again</a></p>");
    tutorial.replace_line("video_notes.htm", 8, "<h2><a name=\"00100_b\">After</a></h2>");
    tutorial.replace_line("more.htm", 2, "<a href=\"#x\">x</a>");
    EXPECT_EQ(listed(tutorial.check()),
              (tutorial.folder.path() + "video_help.htm:1: companion page is missing\n" + notes +
               "1: no anchor 00000_0, so the player finds no notes\n" + notes +
               "2: image 'shot2.png' does not exist\n" + notes +
               "3: link '#00011_a' goes to no anchor of this page\n" + notes +
               "5: link 'video_help.htm' opens a file that does not exist\n" + notes +
               "6: anchor '00010_A' differs only in letter case from anchor '00010_a' on line 4; "
               "the player keeps only one of them\n" +
               notes +
               "8: anchor '00100_B' is at frame 100, past the last frame of the video (99)\n" +
               tutorial.folder.path() + "more.htm:2: link '#x' goes to no anchor of this page\n")
                  .toStdString());

    CleanTutorial sorted_before;
    sorted_before.replace_line("video_notes.htm", 1, "<html><body><a name=\"0000\"></a>");
    sorted_before.replace_line("video_notes.htm", 8, "<h2><a name=\"00100_b\">After</a></h2>");
    const QString sorted_notes = sorted_before.folder.path() + "video_notes.htm:";
    EXPECT_EQ(listed(sorted_before.check()),
              (sorted_notes +
               "1: anchor '0000' sorts before 00000_0, so the player finds no "
               "notes\n" +
               sorted_notes +
               "8: anchor '00100_B' is at frame 100, past the last frame of the video (99)\n")
                  .toStdString());
}

TEST(NotesChecker, ReportsTheVideoAndSkipsFramesItCannotCount) {
    CleanTutorial tutorial;
    // Frame 5000 would be past the end of the usual 100 frames. Without a frame count it must not
    // be reported, so the video itself is the only problem in both checks below.
    tutorial.replace_line("video_notes.htm", 8, "<h2><a name=\"05000_b\">After</a></h2>");
    const QString video = tutorial.folder.path() + "video_video.avi";
    auto problems = check_tutorial(tutorial.folder.path(), VideoFacts{true, std::nullopt, {}});
    ASSERT_EQ(problems.size(), 1u) << listed(problems);
    EXPECT_EQ(problem_line(problems[0]),
              video + ":1: the video cannot be opened; note frames are not checked");
    problems = check_tutorial(tutorial.folder.path(), VideoFacts{false, std::nullopt, {}});
    ASSERT_EQ(problems.size(), 1u) << listed(problems);
    EXPECT_EQ(problem_line(problems[0]), video + ":1: the video is missing");
}

TEST(NotesChecker, ExitStatusSaysCleanProblemsOrUncheckable) {
    CleanTutorial tutorial;
    QString out_text, err_text;
    QTextStream out(&out_text), err(&err_text);
    QStringList counted;
    // Stands in for opening the video and notes each path it is given, which shows that the check
    // asks for the tutorial's video exactly once.
    const FrameCounter count = [&](const QString& path) {
        counted << path;
        return VideoOpening{video_frames, {}};
    };
    EXPECT_EQ(run_notes_check(tutorial.folder.path(), count, out, err), 0);
    EXPECT_EQ(counted, QStringList{tutorial.folder.path() + "video_video.avi"});
    EXPECT_TRUE(out_text.isEmpty());

    // No page links to this file, so removing it gives a single problem. Status 1 means problems
    // were found, and they go to the output stream and not to the error stream.
    tutorial.folder.remove("video_no_codec.htm");
    EXPECT_EQ(run_notes_check(tutorial.folder.path(), count, out, err), 1);
    EXPECT_EQ(out_text.toStdString(),
              (tutorial.folder.path() + "video_no_codec.htm:1: companion page is missing\n")
                  .toStdString());
    EXPECT_TRUE(err_text.isEmpty());

    // The stream appends to the string, so the earlier problem has to be cleared before the output
    // can be tested for being empty. The error text is known to be empty already.
    out_text.clear();
    // A folder that cannot be read gives status 2 with a message on the error stream, so a caller
    // can tell it from a folder with problems.
    EXPECT_EQ(run_notes_check(tutorial.folder.path() + "nothing/", count, out, err), 2);
    EXPECT_TRUE(out_text.isEmpty());
    EXPECT_TRUE(err_text.contains("cannot read the tutorial folder"));
}

TEST(NotesChecker, InvalidBytesAreFoundPerLineInEachEncoding) {
    using Lines = std::vector<int>;
    EXPECT_EQ(lines_with_invalid_bytes("a\n\x81\x8d\n\x80\x9f\n\x90", "windows-1252"),
              (Lines{2, 4}));
    EXPECT_EQ(lines_with_invalid_bytes("\xef\xbb\xbf\xc3\xa9\n\xc3\n\xe2\x82\xac\n\xff", "UTF-8"),
              (Lines{2, 4}));
    // The length is given because the text contains zero bytes, at which the constructor would
    // otherwise stop. The four bytes are "ab" in UTF-16LE, where the zeros are halves of
    // characters and not invalid bytes.
    EXPECT_EQ(lines_with_invalid_bytes(QByteArray("a\0b\0", 4), "UTF-16LE"), Lines{});
}

} // namespace
} // namespace quillon
