// Quillon video: a player for one tutorial video with synchronised HTML notes. The program
// takes no arguments: it plays video_video.avi with the notes video_notes.htm, both found
// in its own folder.

#include "notes/notes_unit.h"
#include "platform/messages.h"
#include "platform/mpv_video.h"
#include "player/movie_unit.h"

#include <clocale>
#include <memory>

namespace {

const char* const not_installed_message =
    "Windows Media Player is not currently installed on this computer. For more information "
    "and a download link, please click the ?HELP button and see the \"System Requirements\".";

} // namespace

int main(int argc, char** argv) {
    quillon::QuillonApplication app(argc, argv);
    // libmpv needs the C numeric locale, set after Qt has set up its own.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("Quillon video player"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillon Software"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillon-video"));

    std::unique_ptr<quillon::MpvVideo> video;
    try {
        video = std::make_unique<quillon::MpvVideo>();
    } catch (const quillon::VideoUnavailable&) {
        quillon::show_untitled_message(QString::fromLatin1(not_installed_message));
        return 1;
    }

    quillon::MpvVideo& video_component = *video;
    // The player window takes the picture widget as its child.
    quillon::Tmovie_form movie_form(video_component, video.release());
    const QString program_folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    quillon::Tnotes_form notes_form(&movie_form, movie_form, movie_form.controller(),
                                    program_folder);
    movie_form.attach_notes_form(notes_form);

    movie_form.show();
    // Without a window manager nobody else activates the window.
    movie_form.raise();
    movie_form.activateWindow();
    return app.exec();
}
