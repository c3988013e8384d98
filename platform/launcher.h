// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The launcher: a small process forked at the program's start, before the kernel confines the
// program, through which everything that has to reach outside the confinement goes: files of
// the tutorial folder and web addresses handed to the desktop, programs of the folder, a new
// copy of the program, a print file written where the user chose. It judges every request
// again with the folder's rules, on the real path, whatever the program asked.
//
// The two talk over a pair of sockets, one request at a time, each of bounded size
// (platform/launch_protocol.h). This side is the program's (launcher.cpp); the launcher's own
// side, the judging and the carrying out, is launcher_service.cpp.

#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quillon {

struct LaunchRules {
    QString tutorial_folder; // the folder being played, ending with '/'
    QString program_file;    // the program's own executable
    QString print_folder;    // the private folder print files are made in
};

// Whether the launcher may hand a target (and its parameters) to the desktop: a web address
// (http, https), an existing file or folder that really lies inside the tutorial folder, or
// the program itself started on the same tutorial folder. Gives what to open: the real path
// of a file, or the address; empty when refused.
QString judge_launch(const LaunchRules& rules, const QString& target, const QString& parameters);

// The name the print file chooser offers first: the program's suggestion (a file name, from
// the confined side) made safe, in folder: no folder part, no control characters, at most
// 120 characters, ending in ".pdf"; "notes.pdf" for a name with nothing left.
QString print_file_suggestion(const QString& folder, const QString& suggested_name);

// What the print file chooser answered: where the user chose to put the print, or that the
// user cancelled, or that the chooser could not be shown.
struct PrintDestination {
    enum class Outcome { chosen, cancelled, failed };
    Outcome outcome = Outcome::failed;
    QString path; // chosen: the absolute path
};

// Copies a finished print file out of the private folder to the destination the user chose
// and removes it there. The file must be a PDF or PostScript file made in the private folder;
// the destination is a new file or a regular file (never a link), replaced whole. A failed
// write leaves no broken file behind. False on any failure.
bool deliver_print_file(const LaunchRules& rules, const QString& made, const QString& destination);

class Launcher {
public:
    // Forks the launcher process. Call before any thread exists (a fork copies only the
    // calling thread, with whatever locks the others held). Null when it cannot be started.
    static std::unique_ptr<Launcher> start(const LaunchRules& rules);
    ~Launcher(); // the launcher ends once the program's end of the sockets is closed
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Asks the launcher to open the target on the desktop (see shell_open_async) and returns
    // at once; the answer, true when it opened, comes from the event loop of this thread once
    // the launcher gives it, and not at all once the receiver (when given) has gone. Answers
    // come in the order the requests went.
    void open(const QString& target, const QString& parameters, QObject* receiver,
              std::function<void(bool)> answer);
    // Asks the launcher to ask the user, in the desktop's file chooser shown outside the
    // confinement (see platform/print_file_chooser.h), where a print file goes; suggested_name
    // is the name offered first, parent_window the native id of the window it stands over (in
    // decimal; empty: none). Waits for the answer in an event loop that holds back the
    // user's input to this program's windows (they still paint). The launcher delivers the
    // next print only to the destination chosen here.
    PrintDestination choose_print_destination(const QString& suggested_name,
                                              const QString& parent_window = {});
    // Asks the launcher to deliver a print file (see deliver_print_file) and waits for it
    // (after the answers to openings still on their way, which are passed on from the event
    // loop). The launcher refuses any destination but the one its chooser gave for this
    // print, and each choice serves one delivery.
    bool deliver_print(const QString& made, const QString& destination);
    const LaunchRules& rules() const { return rules_; }

private:
    struct AwaitedAnswer {
        QPointer<QObject> receiver;
        bool has_receiver;
        std::function<void(bool)> answer;
    };

    Launcher(int socket, const LaunchRules& rules);
    bool send_request(char kind, const QString& first, const QString& second);
    std::optional<QByteArray> receive_message(bool wait);
    std::optional<bool> receive_answer(bool wait);
    void pass_on_earlier_answer();
    void wait_for_message();
    void take_answers();
    void pass_on(AwaitedAnswer awaited, bool opened);

    int socket_;
    LaunchRules rules_;
    std::mutex asking_;                 // one request sent at a time, answers taken in order
    std::deque<AwaitedAnswer> awaited_; // the openings sent, oldest first
    bool choosing_ = false;             // waiting for the chooser: answers are taken by hand
    // Watches for answers; made at the first opening, in its thread, owned by the application.
    QPointer<QSocketNotifier> answers_;
};

} // namespace quillon

namespace quillon {

// Confines the program to the tutorial folder (see platform/confinement.h), first starting
// the launcher when the program will need to reach outside (with_launcher), and logs what
// it came to. Call first thing in main, before any thread exists. Returns the launcher, the
// program's one way out of its confinement, which main keeps until the program ends and
// hands to the parts that reach outside; null when there is none (not confined, or not asked
// for): those parts then start things directly.
std::unique_ptr<Launcher> confine_program(const QString& tutorial_folder, bool with_launcher);

// The program's own folder, ending with '/', found without Qt's application object.
QString program_folder_of_executable();

} // namespace quillon
