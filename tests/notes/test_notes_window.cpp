// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The notes window inside a bare host window: pages, text size, copying, the menu's reach.

#include "notes/notes_window.h"
#include "notes/options_menu.h"
#include "notes/text_size.h"
#include "platform/errors.h"
#include "platform/fake_desktop.h"
#include "platform/html_viewer.h"
#include "platform/messages.h"
#include "platform/printer_setup_dialog.h"
#include "player/playback_controller.h"
#include "player/player_window_commands.h"
#include "support/event_loop.h"
#include "support/program_driver.h"
#include "support/scripted_video.h"
#include "support/test_temp.h"
#include "support/tutorial_folder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include <memory>

using namespace quillon;
using quillon::testing::ScriptedVideo;
using quillon::testing::TemporaryTutorial;

namespace {

struct Host : PlayerWindowCommands {
    QWidget window;
    int parks = 0;
    int minimises = 0;
    void park_focus() override { ++parks; }
    void minimise_application() override { ++minimises; }
    int scrollbox_client_height() const override { return 620; }
};

QStringList many_notes() {
    QStringList anchors{"00000_0"};
    for (int i = 1; i < 40; ++i)
        anchors << QStringLiteral("%1_a").arg(i * 10, 5, 10, QLatin1Char('0'));
    return anchors;
}

class NotesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("video_notes.htm", TemporaryTutorial::notes_page(many_notes()));
        folder.write("other.htm", "<html><head><title>Other</title></head><body>"
                                  "<p>another page</p></body></html>");
        host.window.resize(1200, 700);
        create_notes(folder.path());
        host.window.show();
        set_message_hooks({[this](const QString& t) { messages << t; },
                           {},
                           [this](const QString& t) {
                               errors << t;
                           }});
    }
    void TearDown() override {
        menu = nullptr;
        notes.reset();
        set_default_message_hooks_for_tests();
    }

    // The notes window with its options menu, as the program builds them.
    void create_notes(const QString& path) {
        menu = nullptr;
        notes = std::make_unique<NotesWindow>(&host.window, host, controller, settings,
                                              quillon::TutorialFolder(path), nullptr);
        menu = &notes->options_menu();
    }

    // The number of the block at the top left of the view.
    int top_block_number() const {
        return notes->html_view().cursorForPosition(QPoint(5, 5)).block().blockNumber();
    }

    void send_mouse(QEvent::Type type, QPoint at, Qt::MouseButton button) {
        QWidget* viewport = notes->html_view().viewport();
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }

    QString top_block_text() const {
        HtmlViewer& view = notes->html_view();
        const QTextCursor cursor = view.cursorForPosition(QPoint(5, 5));
        return cursor.block().text();
    }

    TemporaryTutorial folder;
    Host host;
    ScriptedVideo video;
    NoteIndex index;
    PlayerState state;
    PlayerSettings settings;
    PlaybackController controller{video, index, state, settings};
    std::unique_ptr<NotesWindow> notes;
    OptionsMenu* menu = nullptr; // the notes window's own
    QStringList messages;
    QStringList errors;
};

} // namespace

TEST_F(NotesWindowTest, CreatedInsideThePlayerWindowAtItsPlace) {
    EXPECT_EQ(notes->parentWidget(), &host.window);
    EXPECT_EQ(notes->caption(), " notes");
    EXPECT_EQ(notes->y(), 8);
    EXPECT_EQ(notes->height(), 604);
    EXPECT_EQ(notes->x() + notes->width(), 1200 - 4);
    EXPECT_EQ(notes->client_size().width(), 300);
    EXPECT_EQ(notes->html_view().scroll_step(), 4);
    EXPECT_EQ(notes->bottom_statusbar().text(), "  Quillon video  (c) 2026 Quillon Software  ");
    EXPECT_TRUE(notes->isVisible());
}

TEST_F(NotesWindowTest, TextSizeChangesCaptionScaleResolutionAndKeepsTheReadingPlace) {
    notes->load_notes_page("video_notes.htm");
    QAction* label = menu->entry("text_size_popup_entry");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "text  size ( now  at  100% ) :");
    notes->html_view().scroll_to_anchor("00200_A");
    const QString top = top_block_text();
    notes->increase_text_size();
    EXPECT_EQ(notes->text_size(), 112);
    EXPECT_EQ(label->text(), "text  size ( now  at  104% )");
    EXPECT_EQ(notes->html_view().pixels_per_inch(), 112);
    EXPECT_DOUBLE_EQ(notes->html_view().print_scale(), 108.0 / 112);
    EXPECT_EQ(top_block_text(), top);
    notes->reduce_text_size();
    notes->reduce_text_size();
    EXPECT_EQ(label->text(), "text  size ( now  at  96% )");
    EXPECT_EQ(top_block_text(), top);
}

TEST_F(NotesWindowTest, TextSizeReloadsThePageShownAndReportsAMissingOne) {
    notes->load_notes_page("other.htm");
    notes->increase_text_size();
    EXPECT_EQ(notes->html_view().loaded_file(), folder.path() + "other.htm");
    EXPECT_EQ(notes->html_view().document_title(), "Other");

    folder.remove("other.htm");
    EXPECT_THROW(notes->increase_text_size(), UserError);
    // The new size took effect before the reload failed; the old page stays.
    EXPECT_EQ(notes->text_size(), 116);
    EXPECT_EQ(notes->html_view().pixels_per_inch(), 116);
    EXPECT_EQ(notes->html_view().document_title(), "Other");
}

TEST_F(NotesWindowTest, MissingPageKeepsThePageShownButTakesThePath) {
    notes->load_notes_page("video_notes.htm");
    EXPECT_THROW(notes->load_notes_page("absent.htm"), UserError);
    EXPECT_EQ(notes->current_page_path(), folder.path() + "absent.htm");
    EXPECT_EQ(notes->html_view().loaded_file(), folder.path() + "video_notes.htm");
}

TEST_F(NotesWindowTest, ReloadKeepsTheOffsetOnlyForTheSamePage) {
    notes->load_notes_page("video_notes.htm");
    notes->html_view().set_scroll_offset(600);
    const int offset = notes->html_view().scroll_offset();
    ASSERT_GT(offset, 0);
    menu->reload_notes_popup_entryClick();
    EXPECT_EQ(notes->html_view().scroll_offset(), offset);
    notes->load_notes_page("other.htm");
    menu->reload_notes_popup_entryClick();
    EXPECT_EQ(notes->html_view().scroll_offset(), 0);
}

// A reload reads the page again: the same bytes are only laid out again (the document
// stays), changed ones are imported, and a page gone since is reported.
TEST_F(NotesWindowTest, ReloadImportsOnlyAChangedPage) {
    notes->load_notes_page("video_notes.htm");
    const QTextDocument* first = notes->html_view().document();
    menu->reload_notes_popup_entryClick();
    EXPECT_EQ(notes->html_view().document(), first);
    folder.write("video_notes.htm", TemporaryTutorial::notes_page({"00000_0", "00070_a"}));
    menu->reload_notes_popup_entryClick();
    EXPECT_NE(notes->html_view().document(), first);
    EXPECT_TRUE(notes->html_view().anchor_names().contains("00070_A"));
    folder.remove("video_notes.htm");
    EXPECT_THROW(menu->reload_notes_popup_entryClick(), UserError);
}

TEST_F(NotesWindowTest, CopyAllPutsTextAndHtmlOnTheClipboard) {
    notes->load_notes_page("other.htm");
    QApplication::clipboard()->setText("kept");
    menu->copy_selected_popup_entryClick(); // nothing selected
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    menu->copy_all_popup_entryClick();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->text().contains("another page"));
    EXPECT_TRUE(data->hasHtml());
    EXPECT_TRUE(notes->html_view().textCursor().hasSelection());
}

TEST_F(NotesWindowTest, HelpPageMissingShowsItsMessage) {
    notes->show_help_page();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "ERROR\r\r" + folder.path() + "video_help.htm\r\r" +
                               "The Help page is not available.");
}

TEST_F(NotesWindowTest, LinksAndHoverReachThePlayer) {
    video.script_open(1000);
    video.tick();
    notes->load_notes_page("video_notes.htm");
    EXPECT_FALSE(notes->html_viewHotSpotClick("#00200_a"));
    EXPECT_EQ(video.seeks, std::vector<std::uint32_t>{200});
    EXPECT_TRUE(notes->html_viewHotSpotClick("_other.htm"));
    EXPECT_EQ(notes->current_page_path(), folder.path() + "other.htm");
    EXPECT_EQ(notes->html_view().document_title(), "Other");
    notes->html_viewHotSpotCovered("video_help.htm");
    EXPECT_EQ(notes->bottom_statusbar().text(), " VIDEO_HELP.HTM");
    notes->html_viewHotSpotCovered("");
    EXPECT_EQ(notes->bottom_statusbar().text(), "  Quillon video  (c) 2026 Quillon Software  ");
}

TEST_F(NotesWindowTest, MenuModesShowAndHideAtOnce) {
    menu->stay_hidden_while_paused_popup_entryClick();
    EXPECT_FALSE(notes->isVisible());
    EXPECT_EQ(settings.notes_visibility_mode, NotesVisibilityMode::stay_hidden);
    menu->show_notes_popup_entryClick();
    EXPECT_TRUE(notes->isVisible());
    menu->very_slow_popup_entryClick();
    EXPECT_EQ(video.rate(), 0.25);
    menu->scroll_fast_popup_entryClick();
    EXPECT_EQ(notes->html_view().scroll_step(), 32);
}

namespace {

// A tutorial folder whose name holds "#", "%", blanks, quotes and accents, beside a folder
// that no page or link of the tutorial may reach.
struct OddFolder {
    OddFolder() {
        EXPECT_TRUE(root.isValid());
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_TRUE(QDir().mkpath(outside));
    }
    static void write(const QString& file_path, const QByteArray& content) {
        QFile file(file_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file_path.toStdString();
        file.write(content);
    }
    // A shell script that leaves "<its path>.ran" behind when it runs.
    static void write_probe(const QString& file_path) {
        write(file_path, "#!/bin/sh\ntouch \"$0.ran\"\n");
        ASSERT_TRUE(QFile::setPermissions(file_path,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QTemporaryDir root{quillon::testing::test_temp_template("odd folder")};
    QString path = root.filePath("C# tutorial 100% \"l'été\"/");
    QString outside = root.filePath("outside/");
};

} // namespace

TEST_F(NotesWindowTest, PagesLoadInAFolderWhoseNameHoldsAHash) {
    const OddFolder odd;
    OddFolder::write(odd.path + "video_notes.htm", TemporaryTutorial::notes_page(many_notes()));
    create_notes(odd.path);

    notes->load_notes_page("video_notes.htm");
    EXPECT_EQ(notes->html_view().loaded_file(), odd.path + "video_notes.htm");
    EXPECT_EQ(notes->html_view().scroll_offset(), 0);
    // Only the "#" after the folder starts the anchor name, also when the size reloads it.
    EXPECT_TRUE(notes->html_viewHotSpotClick("_video_notes.htm#00200_a"));
    EXPECT_EQ(notes->current_page_path(), odd.path + "video_notes.htm#00200_a");
    EXPECT_EQ(top_block_text(), "Note 00200_a");
    notes->increase_text_size();
    EXPECT_EQ(top_block_text(), "Note 00200_a");
    EXPECT_TRUE(errors.isEmpty());
}

// "_" links that lead out of the folder fail as a missing page does, now and when the text
// size reloads the page; links to files out of the folder start and open nothing.
TEST_F(NotesWindowTest, LinksNeverReachOutOfTheFolder) {
    const OddFolder odd;
    OddFolder::write(odd.path + "other.htm", "<title>Other</title><p>another page</p>");
    OddFolder::write(odd.outside + "secret.htm", "<title>Secret</title><p>secret</p>");
    OddFolder::write_probe(odd.outside + "probe");
    OddFolder::write_probe(odd.path + "inside probe");
    ASSERT_TRUE(QFile::link(odd.outside + "secret.htm", odd.path + "linked.htm"));
    create_notes(odd.path);
    notes->load_notes_page("other.htm");

    for (const QString& page : {QString("../outside/secret.htm"), QString("linked.htm"),
                                QString("../../../../../../../../../../proc/self/environ")}) {
        try {
            notes->html_viewHotSpotClick("_" + page);
            ADD_FAILURE() << "loaded " << page.toStdString();
        } catch (const UserError& error) {
            EXPECT_EQ(error.text(), "Can't locate file: " + odd.path + page);
        }
        EXPECT_EQ(notes->current_page_path(), odd.path + page);
        EXPECT_THROW(notes->increase_text_size(), UserError);
        EXPECT_EQ(notes->html_view().document_title(), "Other");
    }

    EXPECT_TRUE(notes->html_viewHotSpotClick("../outside/probe"));
    EXPECT_EQ(messages, QStringList{"ERROR\r\r" + odd.path + "../outside/probe\r\r" +
                                    "The page is not available."});
    EXPECT_TRUE(notes->html_viewHotSpotClick("inside probe"));
    // The desktop answers from the event loop.
    EXPECT_TRUE(quillon::testing::wait_until(
        [&] { return QFile::exists(odd.path + "inside probe.ran"); }, 10000));
    EXPECT_FALSE(QFile::exists(odd.outside + "probe.ran"));
}

TEST_F(NotesWindowTest, APageChangeClearsTheLinkTextInTheStatusLine) {
    folder.write("links.htm", "<html><body><p>Go to <a href=\"_other.htm\">the other page</a>"
                              "</p></body></html>");
    notes->load_notes_page("links.htm");
    HtmlViewer& view = notes->html_view();
    QTextCursor on_link = view.document()->find("other page");
    ASSERT_FALSE(on_link.isNull());
    on_link.setPosition(on_link.selectionStart() + 2);
    const QPoint at = view.cursorRect(on_link).center() + QPoint(1, 0);

    send_mouse(QEvent::MouseMove, at, Qt::NoButton);
    EXPECT_EQ(notes->bottom_statusbar().text(), " _OTHER.HTM");
    send_mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send_mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton);
    ASSERT_EQ(view.document_title(), "Other");
    EXPECT_EQ(notes->bottom_statusbar().text(), "  Quillon video  (c) 2026 Quillon Software  ");
}

TEST_F(NotesWindowTest, ReloadNotesRebuildsTheNoteIndex) {
    folder.write("video_notes.htm", TemporaryTutorial::notes_page({"00000_0", "00100_a"}));
    video.script_open(300);
    video.tick();
    notes->load_notes_page("video_notes.htm");
    index.build_note_index(notes->html_view().anchor_names().toStdString());
    controller.seek_to_frame(120);
    video.tick();
    // What the position change tells the controller: the seek done, the note on frame 100.
    controller.position_reported();
    controller.follow_current_note(controller.current_frame());
    ASSERT_FALSE(state.seek_pending);
    ASSERT_EQ(state.current_note_index, 1);

    // The author adds a note before the current one and one after it.
    folder.write("video_notes.htm",
                 TemporaryTutorial::notes_page({"00000_0", "00050_a", "00100_a", "00200_a"}));
    menu->reload_notes_popup_entryClick();
    ASSERT_EQ(index.size(), 4);
    EXPECT_EQ(state.current_note_index, 2);
    controller.jump_to_next_note();
    video.tick();
    EXPECT_EQ(video.seeks.back(), 200u);
    EXPECT_EQ(index.find_next_stop(20), 50); // playback from before it pauses at the new note
}

// Dragging an edge, or the player's resize rule, lays the notes out for a new width: the
// block that was at the top of the view stays there.
TEST_F(NotesWindowTest, ResizingKeepsTheReadingPlace) {
    notes->load_notes_page("video_notes.htm");
    notes->html_view().scroll_to_anchor("00200_A");
    notes->html_view().set_scroll_offset(notes->html_view().scroll_offset() + 40);
    const int top = top_block_number();
    for (const int width : {180, 520, 308}) {
        notes->setGeometry(notes->x(), notes->y(), width, notes->height() - 50);
        EXPECT_EQ(top_block_number(), top) << width;
    }
}

// Companion files that are symbolic links out of the folder fail as missing ones do: the
// codec installer named by a page's install_codec link opens only from inside the folder,
// and as a document (to the desktop's handler), never as a program of its own.
TEST_F(NotesWindowTest, CompanionFilesOpenOnlyFromInsideTheFolder) {
    const quillon::testing::FakeDesktop desktop;
    ASSERT_TRUE(desktop.valid());
    const OddFolder odd;
    OddFolder::write_probe(odd.path + "video_tscc.exe");
    create_notes(odd.path);
    EXPECT_TRUE(notes->html_viewHotSpotClick("install_codec"));
    // The desktop's opener runs beside the event loop.
    EXPECT_TRUE(quillon::testing::wait_until([&] { return !desktop.calls(1, 0).isEmpty(); }));
    EXPECT_EQ(desktop.calls(1), QList<QStringList>{{odd.path + "video_tscc.exe"}});
    EXPECT_TRUE(messages.isEmpty());
    desktop.forget_calls();

    OddFolder::write_probe(odd.outside + "probe");
    ASSERT_TRUE(QFile::remove(odd.path + "video_tscc.exe"));
    ASSERT_TRUE(QFile::link(odd.outside + "probe", odd.path + "video_tscc.exe"));
    EXPECT_TRUE(notes->html_viewHotSpotClick("install_codec"));
    EXPECT_EQ(messages, QStringList{"ERROR\r\rCodec installation file is not available."});
    EXPECT_TRUE(desktop.calls_after_settling().isEmpty());
    EXPECT_FALSE(QFile::exists(odd.path + "video_tscc.exe.ran"));
    EXPECT_FALSE(QFile::exists(odd.outside + "probe.ran"));
}

// The printer is built at the first printer setup or print; what printer setup chose (the
// paper and its orientation) is what the print that follows comes out on.
// Answers the next modal window once it is open, however long it takes to come (a print
// dialog can take a while on a busy machine); stops asking when it goes.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* open = QApplication::activeModalWidget()) {
                timer_.stop();
                answer_(open);
            }
        });
        timer_.start(20);
    }

private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
};

TEST_F(NotesWindowTest, PrinterSetupCarriesOverToThePrintThatFollows) {
    notes->load_notes_page("video_notes.htm");
    {
        const ModalAnswer setup([](QWidget* open) {
            auto* dialog = dynamic_cast<PrinterSetupDialog*>(open);
            if (!dialog) { // not the setup dialog: close it, the checks below fail
                open->close();
                return;
            }
            dialog->paper_box().setCurrentText(QPageSize::name(QPageSize::Letter));
            dialog->landscape_button().setChecked(true);
            dialog->accept();
        });
        menu->printer_setup_popup_entryClick();
    }
    EXPECT_EQ(notes->printer().pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(notes->printer().pageLayout().orientation(), QPageLayout::Landscape);

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString pdf = out.filePath("notes.pdf");
    notes->printer().setOutputFileName(pdf);
    bool print_dialog_shown = false;
    {
        const ModalAnswer print([&print_dialog_shown](QWidget* open) {
            auto* dialog = dynamic_cast<QPrintDialog*>(open);
            print_dialog_shown = dialog != nullptr;
            if (dialog)
                dialog->accept();
            else
                open->close();
        });
        menu->print_popup_entryClick();
    }
    EXPECT_TRUE(print_dialog_shown);

    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(10000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(R"(Page size:\s+792 x 612 pts \(letter\))")))
        << text.toStdString();
}

// A print that cannot be written (a full disk) is reported, and the next print, to a disk with
// room, comes out whole: the failure leaves nothing behind in the printer.
TEST_F(NotesWindowTest, APrintToAFullDiskIsReportedAndTheNextPrintComesOut) {
    notes->load_notes_page("video_notes.htm");
    QAction* print_entry = menu->entry("print_popup_entry");
    ASSERT_NE(print_entry, nullptr);
    const auto print_accepted = [print_entry] {
        const ModalAnswer print([](QWidget* open) {
            if (auto* dialog = dynamic_cast<QPrintDialog*>(open))
                dialog->accept();
            else
                open->close();
        });
        print_entry->trigger();
    };
    notes->printer().setOutputFormat(QPrinter::PdfFormat);
    notes->printer().setOutputFileName("/dev/full");
    print_accepted();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("The print could not be written to /dev/full: "))
        << errors[0].toStdString();

    QTemporaryDir out(quillon::testing::test_temp_template("print"));
    ASSERT_TRUE(out.isValid());
    const QString pdf = out.filePath("notes.pdf");
    notes->printer().setOutputFileName(pdf);
    print_accepted();
    EXPECT_EQ(errors.size(), 1);
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("Note 00390_a"));
}
