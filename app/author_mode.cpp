// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/author_mode.h"

#include "app/flow.h"
#include "notes/notes_checker.h"
#include "platform/messages.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QSet>
#include <QShortcut>

namespace quillon {

namespace {

// Keeps a label in the player's status bar in step with the frame shown and offers a free anchor
// name for it. Both the player window's position callback and the reloader's callback end in
// show_anchor_name(), which recomputes the name from the controller's current frame and the names
// the reloader reports as taken. Copying uses the same computation, so label and clipboard agree.
// The label, the shortcuts and the position callback live in the player window of a Flow held by
// reference, so the Flow must outlive this object.
constexpr std::int64_t largest_note_frame = 99999;
constexpr int label_left = 4;
constexpr int label_width = 220;

QString anchor_tag(const QString& name) {
    return QStringLiteral("<a name=\"%1\"></a>").arg(name);
}

} // namespace

QString new_anchor_name(std::int64_t frame, const QStringList& taken) {
    // Frame 100000 would need a sixth digit, so it gets an empty name, which callers treat as "no
    // anchor".
    if (frame < 0 || frame > largest_note_frame)
        return {};
    // Frame 42 gives "00042_": zero-padded to width 5 in base 10.
    const QString prefix = QStringLiteral("%1_").arg(frame, 5, 10, QChar(u'0'));
    QSet<QString> used;
    // Lower-casing the taken names makes "00042_A" block "00042_a", so frame 42 then gets
    // "00042_b".
    for (const QString& name : taken)
        used.insert(name.toLower());
    if (frame == 0 && !used.contains(prefix + u'0'))
        return prefix + u'0';
    for (char16_t letter = u'a'; letter <= u'z'; ++letter)
        if (!used.contains(prefix + QChar(letter)))
            return prefix + QChar(letter);
    // Reached once all 26 letters are used, giving for example "00042_1"; the loop ends because
    // the taken names are finite.
    for (int number = 1;; ++number)
        if (!used.contains(prefix + QString::number(number)))
            return prefix + QString::number(number);
}

AuthorMode::AuthorMode(Flow& flow, const QString& tutorial_folder)
    : flow_(flow), tutorial_folder_(tutorial_folder),
      reloader_(flow.notes_window(), flow.controller()) {
    QLabel& status_bar = flow_.player_window().status_bar();
    anchor_label_ = new QLabel(&status_bar);
    anchor_label_->setFont(status_bar.font());
    anchor_label_->setTextFormat(Qt::PlainText);
    anchor_label_->setGeometry(label_left, 0, label_width, status_bar.height());
    anchor_label_->setAccessibleName(QStringLiteral("anchor of the frame shown"));
    anchor_label_->setAccessibleDescription(
        QStringLiteral("Ctrl+Shift+C copies it; Ctrl+G goes to a frame"));
    anchor_label_->setToolTip(QStringLiteral("the anchor name for a new note on this frame: "
                                             "Ctrl+Shift+C copies it, Ctrl+G goes to a frame"));
    // Qt keeps a child hidden if it is added to a parent that is already visible, so it is shown
    // explicitly.
    anchor_label_->show();

    QWidget& window = flow_.player_window();
    copy_shortcut_ = new QShortcut(copy_anchor_key, &window);
    // Passing this as the context ends the connection together with this object.
    connect(copy_shortcut_, &QShortcut::activated, this,
            [this] { report_errors([this] { copy_anchor(); }); });
    go_to_frame_shortcut_ = new QShortcut(go_to_frame_key, &window);
    connect(go_to_frame_shortcut_, &QShortcut::activated, this,
            [this] { report_errors([this] { ask_for_frame(); }); });

    flow_.player_window().on_position_shown = [this] {
        show_anchor_name();
    };
    // A reload can add or remove anchors, so the name offered for an unchanged frame may differ
    // afterwards.
    reloader_.on_reloaded = [this](const QStringList& pages) {
        log_problems(pages);
        show_anchor_name();
    };
    // Neither callback has run yet, so the first text is set here.
    show_anchor_name();
}

AuthorMode::~AuthorMode() {
    // The callback captures this and the window lives on, so it is cleared before the label it
    // writes to is deleted.
    flow_.player_window().on_position_shown = {};
    delete go_to_frame_shortcut_;
    delete copy_shortcut_;
    delete anchor_label_;
}

QString AuthorMode::anchor_name() const {
    const PlaybackController& controller = flow_.controller();
    if (!controller.video_open())
        return {};
    return new_anchor_name(controller.current_frame(), reloader_.notes_anchor_names());
}

// Shows the name, or a notice when an open video's frame has none, or nothing while no video is
// open.
void AuthorMode::show_anchor_name() {
    const QString name = anchor_name();
    QString text;
    if (!name.isEmpty())
        text = QStringLiteral("anchor  ") + name;
    else if (flow_.controller().video_open())
        text = QStringLiteral("no anchor past frame 99999");
    // Compares with the text on display, so a "copied" notice is replaced at the next refresh even
    // if the name is unchanged.
    if (anchor_label_->text() != text)
        anchor_label_->setText(text);
}

void AuthorMode::copy_anchor() {
    const QString name = anchor_name();
    if (name.isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(anchor_tag(name), QClipboard::Clipboard);
    // Platforms such as X11 have a second clipboard, pasted with the middle button; it gets the
    // same tag.
    if (clipboard->supportsSelection())
        clipboard->setText(anchor_tag(name), QClipboard::Selection);
    anchor_label_->setText(QStringLiteral("copied  ") + name);
}

void AuthorMode::ask_for_frame() {
    PlaybackController& controller = flow_.controller();
    if (!controller.video_open() || controller.frame_count() <= 0)
        return;
    // Pausing before the dialog opens keeps the video from playing on past the frame offered as
    // the default.
    controller.pause();
    // Frames count from 0: a video of 250 frames accepts 0 to 249.
    const std::int64_t last = controller.frame_count() - 1;
    bool chosen = false;
    const int frame = QInputDialog::getInt(&flow_.player_window(), QStringLiteral("Go to frame"),
                                           QStringLiteral("Frame number (0 to %1):").arg(last),
                                           static_cast<int>(controller.current_frame()), 0,
                                           static_cast<int>(last), 1, &chosen);
    // Cancelling leaves chosen false, so nothing is sought, but the video stays paused.
    if (chosen)
        go_to_frame(frame);
    flow_.player_window().park_focus();
}

void AuthorMode::go_to_frame(std::int64_t frame) {
    PlaybackController& controller = flow_.controller();
    if (!controller.video_open())
        return;
    controller.pause();
    controller.seek_to_frame(frame);
}

// The checker's problems of the pages read again, as --check would list them.
void AuthorMode::log_problems(const QStringList& pages) {
    VideoFacts video;
    video.present = true;
    // An unknown count leaves frame_count at its default instead of passing on zero or a negative
    // number.
    if (flow_.controller().frame_count() > 0)
        video.frame_count = static_cast<std::uint32_t>(flow_.controller().frame_count());
    // The whole tutorial is checked once, then the result is filtered for each reloaded page.
    const std::vector<NotesProblem> problems = check_tutorial(tutorial_folder_, video);
    for (const QString& page : pages) {
        const QString path = QFileInfo(page).absoluteFilePath();
        int count = 0;
        for (const NotesProblem& problem : problems) {
            // Both sides are made absolute, so a relative and an absolute spelling of one file
            // match.
            if (QFileInfo(problem.file).absoluteFilePath() != path)
                continue;
            ++count;
            qCWarning(author_log).noquote() << problem_line(problem);
        }
        qCInfo(author_log).noquote()
            << QStringLiteral("%1: read again, %2")
                   .arg(page, count == 0 ? QStringLiteral("no problems")
                                         : QStringLiteral("%1 problem(s)").arg(count));
    }
}

} // namespace quillon
