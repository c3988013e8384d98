// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/notes_window.h"

#include "notes/link_commands.h"
#include "notes/notes_printing.h"
#include "notes/text_size.h"
#include "platform/folder_files.h"
#include "platform/html_viewer.h"
#include "platform/messages.h"
#include "platform/printer_setup_dialog.h"
#include "player/player_texts.h"
#include "player/window_placement.h"

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <functional>

namespace quillon {

namespace {

constexpr int notes_client_width = 300;
constexpr int notes_top = 8;
constexpr int status_line_height = 12;
constexpr int designed_scroll_step = 4;
// Where the options menu opens when a key or button asks for it: a third of the way across
// the player window, this far below its top.
constexpr int options_menu_top = 120;

QLabel* make_status_line(QWidget* parent) {
    auto* line = new QLabel(QString::fromLatin1(owner_notice), parent);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(8);
    line->setFont(font);
    line->setFixedHeight(status_line_height);
    line->setTextFormat(Qt::PlainText);
    line->setContentsMargins(2, 0, 2, 0);
    // No name of its own: it is its text (the link under the pointer), announced as it
    // changes.
    line->setAccessibleDescription(QStringLiteral("the link under the pointer"));
    return line;
}

// The names and descriptions that screen readers give the viewer and its parts.
void describe_notes_viewer(HtmlViewer& viewer) {
    const QString description =
        QStringLiteral("The tutorial's notes; their links seek the video, play or pause it, "
                       "load further pages or open files of the tutorial");
    viewer.setAccessibleName(QStringLiteral("notes"));
    viewer.setAccessibleDescription(description);
    viewer.viewport()->setAccessibleName(QStringLiteral("notes"));
    viewer.viewport()->setAccessibleDescription(description);
    viewer.verticalScrollBar()->setAccessibleName(QStringLiteral("notes up and down"));
    viewer.verticalScrollBar()->setAccessibleDescription(
        QStringLiteral("Scrolls the notes (Up, Down, the wheel)"));
    viewer.horizontalScrollBar()->setAccessibleName(QStringLiteral("notes across"));
    viewer.horizontalScrollBar()->setAccessibleDescription(
        QStringLiteral("Scrolls the notes left and right"));
}

} // namespace

NotesWindow::NotesWindow(QWidget* player_window, PlayerWindowCommands& host,
                         PlaybackCommands& playback, PlayerSettings& settings,
                         const TutorialFolder& folder, Launcher* launcher)
    : ToolWindowFrame(player_window), host_(host), playback_(playback), folder_(folder),
      launcher_(launcher), launches_(*this, host, folder_, launcher), text_size_(base_text_size),
      help_popup_menu_(new OptionsMenu(*this, playback, settings, this)) {
    set_caption(QString::fromLatin1(notes_caption_initial));
    setAccessibleDescription(QStringLiteral("The notes window, inside the player window"));
    // The desktop's button face, with its button text for the status line on it: not the grey
    // of the player window around it, on which a dark desktop's light text hardly shows.
    const QPalette desktop = QApplication::palette();
    QPalette colours = palette();
    colours.setColor(QPalette::Window, desktop.color(QPalette::Button));
    colours.setColor(QPalette::WindowText, desktop.color(QPalette::ButtonText));
    setPalette(colours);
    setAutoFillBackground(true);
    build_viewer();
    html_view_->set_pixels_per_inch(base_text_size);
    html_view_->set_scroll_step(designed_scroll_step);
    place_in_player_window();
    setVisible(true);
    raise();
}

NotesWindow::~NotesWindow() = default;

void NotesWindow::build_viewer() {
    html_view_ = new HtmlViewer(client_area());
    html_view_->set_folder(folder_.path());
    describe_notes_viewer(*html_view_);
    bottom_statusbar_ = make_status_line(client_area());
    auto* layout = new QVBoxLayout(client_area());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(html_view_, 1);
    layout->addWidget(bottom_statusbar_);

    html_view_->on_hot_spot_click = std::bind_front(&NotesWindow::html_viewHotSpotClick, this);
    html_view_->on_hot_spot_covered = std::bind_front(&NotesWindow::html_viewHotSpotCovered, this);
    html_view_->on_enter = std::bind_front(&NotesWindow::html_viewEnter, this);
    html_view_->on_context_menu = std::bind_front(&NotesWindow::popup_options_menu, this);
}

void NotesWindow::place_in_player_window() {
    const int scrollbox_height = host_.scrollbox_client_height();
    set_client_width(notes_client_width);
    set_outer_height(scrollbox_height - 16);
    move(notes_window_left(parentWidget()->width(), width(), scrollbox_height), notes_top);
}

void NotesWindow::load_notes_page(const QString& file_name) {
    current_page_path_ = folder_.file(file_name);
    load_current_page();
}

// Only a "#" in the part after the tutorial folder starts an anchor name: the folder's own
// name may hold one.
void NotesWindow::load_current_page() {
    const QString file_name = current_page_path_.mid(folder_.path().size());
    const qsizetype hash = file_name.indexOf(u'#');
    if (hash < 0)
        html_view_->load_file(current_page_path_);
    else
        html_view_->load_file(folder_.file(file_name.left(hash)), file_name.mid(hash + 1));
}

void NotesWindow::reload_shown_page() {
    const QString file = html_view_->loaded_file();
    if (!file.isEmpty())
        html_view_->load_file(file);
}

void NotesWindow::show_help_page() {
    quillon::show_help_page(launches_);
}

void NotesWindow::increase_text_size() {
    text_size_ = increased_text_size(text_size_);
    apply_text_size();
}

void NotesWindow::reduce_text_size() {
    text_size_ = reduced_text_size(text_size_);
    apply_text_size();
}

void NotesWindow::apply_text_size() {
    const ReadingPosition position = html_view_->reading_position();
    help_popup_menu_->set_text_size_caption(text_size_caption(text_size_));
    html_view_->set_print_scale(print_scale_for(text_size_));
    html_view_->set_pixels_per_inch(text_size_);
    if (current_page_path_.isEmpty())
        return;
    load_current_page();
    html_view_->set_reading_position(position);
}

void NotesWindow::popup_options_menu(QPoint global_position) {
    help_popup_menu_->popup_at(global_position);
}

void NotesWindow::set_notes_caption(const std::string& caption) {
    set_caption(QString::fromStdString(caption));
}

void NotesWindow::set_notes_window_visible(bool visible) {
    if (!visible) {
        hide();
        return;
    }
    show();
    raise();
}

void NotesWindow::load_no_codec_page() {
    load_notes_page(companion::no_codec_page.toString());
}

std::string NotesWindow::load_notes_document() {
    load_notes_page(companion::notes.toString());
    return html_view_->anchor_names().toStdString();
}

void NotesWindow::scroll_notes_to_anchor(const std::string& name) {
    html_view_->scroll_to_anchor(QString::fromStdString(name));
}

QPoint NotesWindow::options_menu_position() const {
    const QRect outer = parentWidget()->window()->frameGeometry();
    return QPoint(outer.left() + outer.width() / 3, outer.top() + options_menu_top);
}

void NotesWindow::show_options_menu() {
    popup_options_menu(options_menu_position());
}

void NotesWindow::toggle_notes_window() {
    set_notes_window_visible(!isVisible());
}

int NotesWindow::notes_scroll_offset() const {
    return html_view_->scroll_offset();
}

void NotesWindow::set_notes_scroll_offset(int offset) {
    html_view_->set_scroll_offset(offset);
}

int NotesWindow::notes_scroll_step() const {
    return html_view_->scroll_step();
}

void NotesWindow::select_all_notes() {
    html_view_->select_all();
}

void NotesWindow::copy_selection() {
    html_view_->copy_selection();
}

void NotesWindow::html_viewEnter() {
    // The viewer never keeps the focus: every key goes to the player window's key map.
    QMetaObject::invokeMethod(
        this, [this] { report_errors([this] { host_.park_focus(); }); }, Qt::QueuedConnection);
}

bool NotesWindow::html_viewHotSpotClick(const QString& src) {
    return follow_link(launches_, playback_, src);
}

void NotesWindow::html_viewHotSpotCovered(const QString& src) {
    bottom_statusbar_->setText(hot_spot_status_text(src, QString::fromLatin1(owner_notice)));
}

void NotesWindow::open_notes_in_browser() {
    quillon::open_notes_in_browser(launches_);
}

// The notes document is read again and its notes replace the old ones: a note the author has
// just added is paused at and reached by the note keys at once.
void NotesWindow::reload_notes() {
    load_notes_page(companion::notes.toString());
    playback_.rebuild_note_index(html_view_->anchor_names().toStdString());
}

QPrinter& NotesWindow::printer() {
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void NotesWindow::print_notes() {
    print_notes_with_dialog(this, *html_view_, printer(), print_page_count_, header_lines_,
                            launcher_);
}

void NotesWindow::printer_setup() {
    // The printer, paper size and orientation chosen serve the next count and print; Cancel
    // leaves the printer as it was.
    run_printer_setup(this, printer());
}

void NotesWindow::copy_all_text() {
    html_view_->select_all();
    html_view_->copy_selection();
}

void NotesWindow::set_scroll_step(int pixels) {
    html_view_->set_scroll_step(pixels);
}

void NotesWindow::swap_to_camplayer() {
    quillon::swap_to_camplayer(launches_);
}

void NotesWindow::show_about_text(const QString& text) {
    quillon::show_plain_message(text);
}

} // namespace quillon
