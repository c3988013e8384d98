// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/outside_launches.h"

#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/tutorial_folder.h"

#include <QCoreApplication>

namespace quillon {

namespace {

// Starts other programs and opens tutorial files through LaunchSeams, and reports failures in
// plain message boxes. A job builds its path with TutorialFolder, hands it over, and leaves the
// rest of its work to the callback that receives the desktop's answer, so the function itself
// returns before the outcome is known. The callbacks hold the seams by reference, which ties them
// to the seams' lifetime. DesktopLaunchSeams supplies the desktop calls, while the jobs below it
// see only the interface.
const QString paragraph_break = QStringLiteral("\r\r");

QString error_message(const QString& sentence) {
    return QStringLiteral("ERROR") + paragraph_break + sentence;
}

// Puts the path in a paragraph of its own between the heading and the sentence, for failures where
// the user needs to know which file or folder was meant.
QString error_message(const QString& path, const QString& sentence) {
    return QStringLiteral("ERROR") + paragraph_break + path + paragraph_break + sentence;
}

// Opens the notes page, then says whether it opened (after its message when it did not).
void open_notes_page_in_browser(LaunchSeams& seams, const LaunchAnswer& then) {
    const QString target = TutorialFolder(seams.tutorial_folder()).notes_path();
    // The target and the next step are captured by value, because this function's locals are gone
    // by the time the answer arrives.
    seams.open_document(target, [&seams, target, then](bool opened) {
        if (!opened)
            seams.show_plain_message(
                error_message(target, QStringLiteral("The page is not available.")));
        // Runs after a failure too, so a next step that depends on the page must test its
        // argument.
        then(opened);
    });
}

} // namespace

void DesktopLaunchSeams::shell_open(const QString& target, const QString& parameters,
                                    LaunchAnswer answer) {
    // Passing answers_ as the receiver ties the callback to this object: once the member is
    // destroyed, a late answer no longer reaches the captured seams.
    shell_open_async(launcher_, target, parameters, &answers_, std::move(answer));
}

void DesktopLaunchSeams::open_document(const QString& target, LaunchAnswer answer) {
    shell_open_document_async(target, &answers_, std::move(answer));
}

void DesktopLaunchSeams::show_plain_message(const QString& text) {
    // The namespace qualifier is needed: inside the class the bare name finds this member first,
    // and the call would recurse without end.
    quillon::show_plain_message(text);
}

bool DesktopLaunchSeams::confirm(const QString& text) {
    return quillon::confirm(text);
}

QString DesktopLaunchSeams::own_executable_path() const {
    return QCoreApplication::applicationFilePath();
}

bool DesktopLaunchSeams::tutorial_folder_present() const {
    // The folder comes from the window half, since this class leaves tutorial_folder()
    // unimplemented.
    return TutorialFolder(tutorial_folder()).present();
}

QString camplayer_confirmation_text() {
    return QStringLiteral("If the video image is not sharply defined, you may get a better display "
                          "by swapping to the basic Camtasia video player. The notes will be "
                          "shown in your web browser. You will lose the synchronisation "
                          "functions.") +
           paragraph_break +
           QStringLiteral("The Quillon video player can be restored from the Windows taskbar.") +
           paragraph_break +
           QStringLiteral("(As an alternative to changing video players, you may prefer to "
                          "cancel this and disable graphics hardware acceleration in the Display "
                          "Properties for your system.)") +
           paragraph_break + QStringLiteral("Swap to the Camtasia player?");
}

QString camplayer_parameters(const QString& tutorial_folder) {
    // Only the path is quoted; the switches are literal text, and the blank after /open separates
    // them from it.
    return QStringLiteral("/M /S /open ") +
           quote_command_line_argument(TutorialFolder(tutorial_folder).video_path());
}

void run_codec_installer(LaunchSeams& seams) {
    const QString target = TutorialFolder(seams.tutorial_folder()).file(companion::codec_installer);
    seams.open_document(target, [&seams](bool opened) {
        if (!opened)
            seams.show_plain_message(
                error_message(QStringLiteral("Codec installation file is not available.")));
    });
}

void open_notes_in_browser(LaunchSeams& seams) {
    // Nothing follows the page, and the helper has already reported a failure, so the answer is
    // dropped.
    open_notes_page_in_browser(seams, [](bool) {});
}

void show_help_page(LaunchSeams& seams) {
    const QString path = TutorialFolder(seams.tutorial_folder()).file(companion::help_page);
    seams.open_document(path, [&seams, path](bool opened) {
        if (!opened)
            seams.show_plain_message(
                error_message(path, QStringLiteral("The Help page is not available.")));
    });
}

void restart_program(LaunchSeams& seams) {
    // Checked before anything is launched; this branch closes both windows and returns without
    // starting a copy.
    if (!seams.tutorial_folder_present()) {
        seams.show_plain_message(error_message(
            seams.tutorial_folder(),
            QStringLiteral("The tutorial folder is not there any more: it has been moved, renamed "
                           "or removed. Start the tutorial again from where it is now.")));
        seams.close_notes_window();
        seams.close_player_window();
        return;
    }
    // The new copy plays the same tutorial folder; "--" keeps the folder from passing for an
    // option.
    seams.shell_open(seams.own_executable_path(),
                     QStringLiteral("-- ") + quote_command_line_argument(seams.tutorial_folder()),
                     [&seams](bool) {
                         // Closing waits for the answer instead of following the shell_open call
                         // directly, as an answer still on its way is dropped when the seams go.
                         seams.close_notes_window();
                         seams.close_player_window();
                     });
}

void swap_to_camplayer(LaunchSeams& seams) {
    if (!seams.confirm(camplayer_confirmation_text()))
        return;
    // Read once, so that the player's path and the video's path come from the same folder.
    const QString folder = seams.tutorial_folder();
    seams.shell_open(TutorialFolder(folder).file(companion::camtasia_player),
                     camplayer_parameters(folder), [&seams](bool started) {
                         if (!started) {
                             seams.show_plain_message(error_message(QStringLiteral(
                                 "The stand-alone Camtasia player is not available.")));
                             // Without the player the notes page is not opened and the application
                             // stays as it is.
                             return;
                         }
                         open_notes_page_in_browser(seams, [&seams](bool opened) {
                             // If the page failed, the helper has shown its message and the window
                             // stays up, even though the player is already running.
                             if (opened)
                                 seams.minimise_application();
                         });
                     });
}

} // namespace quillon
