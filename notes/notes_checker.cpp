// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/notes_checker.h"

#include "notes/link_commands.h"
#include "platform/folder_files.h"
#include "platform/html_anchor_scan.h"
#include "platform/html_decoding.h"
#include "platform/html_viewer.h"
#include "platform/page_pictures.h"
#include "platform/tutorial_folder.h"
#include "player/note_index.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextStream>
#include <QUrl>
#include <algorithm>

namespace quillon {

namespace {

const QString notes_name = companion::notes.toString();
const QString no_codec_name = companion::no_codec_page.toString();
const QString help_name = companion::help_page.toString();
const QString video_name = companion::video.toString();
const QString codec_installer_name = companion::codec_installer.toString();
const QString first_note_name = QString::fromLatin1(start_anchor);

// Where a link would take the notes window or the desktop, by the player's own link rules;
// playback is left alone.
class LinkOutcome : public LaunchSeams, public PlaybackCommands {
public:
    explicit LinkOutcome(QString folder) : folder_(std::move(folder)) {}

    std::optional<QString> loaded_page;
    std::optional<QString> opened_target;
    // Set when the dispatch refused a file (missing, or not inside the folder) and showed
    // the launch failure message instead of opening it.
    bool refused_file = false;

    void seek_to_frame(std::int64_t) override {}
    void load_notes_page(const QString& file_name) override { loaded_page = file_name; }
    void play() override {}
    void pause() override {}
    void set_playback_rate(double) override {}
    void rebuild_note_index(std::string_view) override {}
    // A link's own target goes out without parameters; the program that restart_video starts
    // again comes with them.
    void shell_open(const QString& target, const QString& parameters,
                    LaunchAnswer answer) override {
        if (parameters.isEmpty())
            opened_target = target;
        answer(true);
    }
    // The companion files that the command words open are checked as companions.
    void open_document(const QString&, LaunchAnswer) override {}
    void show_plain_message(const QString&) override { refused_file = true; }
    bool confirm(const QString&) override { return false; }
    QString tutorial_folder() const override { return folder_; }
    QString own_executable_path() const override { return QString(); }
    bool tutorial_folder_present() const override { return true; }
    void close_notes_window() override {}
    void close_player_window() override {}
    void minimise_application() override {}

private:
    QString folder_;
};

bool is_windows_program_name(const QString& path) {
    static const QStringList suffixes{QStringLiteral("exe"), QStringLiteral("com"),
                                      QStringLiteral("bat"), QStringLiteral("cmd"),
                                      QStringLiteral("msi"), QStringLiteral("scr")};
    return suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

// A file this system would start as a program: the executable bit and a "#!" line or a
// Linux program's header. (Pages from a disk formatted for Windows carry the bit alone.)
bool is_startable_program(const QString& path) {
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !info.isExecutable() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(4);
    return start.startsWith("#!") || start == "\x7f"
                                              "ELF";
}

struct ScannedPage {
    FileKind kind = FileKind::missing;
    bool too_large = false;
    bool readable = false;
    DecodedHtml decoded;
    QByteArray bytes;
    ScannedHtml scan;
    QSet<QString> folded_anchors;
};

// "64 MiB": sizes the player stops at.
QString mebibytes(qint64 bytes) {
    return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
}

// What shows of a picture's name: data addresses can be megabytes long.
QString picture_name(const QString& target) {
    constexpr qsizetype shown = 40;
    return target.size() <= shown ? target : target.left(shown) + QStringLiteral("...");
}

class TutorialChecker {
public:
    TutorialChecker(const QString& folder, const VideoFacts& video)
        : folder_(folder), video_(video) {}

    std::vector<NotesProblem> run() {
        check_companions();
        pending_pages_ << folder_ + notes_name << folder_ + no_codec_name;
        queued_pages_ = QSet<QString>(pending_pages_.begin(), pending_pages_.end());
        while (!pending_pages_.isEmpty()) {
            const std::size_t first = problems_.size();
            check_page(pending_pages_.takeFirst());
            in_line_order(first);
        }
        return std::move(problems_);
    }

private:
    void report(const QString& file, int line, const QString& message) {
        problems_.push_back({file, line, message});
    }

    // The problems of one page, from the first one on, in the order of their lines (those of
    // one line in the order they were found).
    void in_line_order(std::size_t first) {
        std::stable_sort(
            problems_.begin() + std::ptrdiff_t(first), problems_.end(),
            [](const NotesProblem& a, const NotesProblem& b) { return a.line < b.line; });
    }

    // What the player finds where it opens a page or picture: judged on what was opened, as
    // the player judges it. A name outside the folder as written counts as outside too.
    FileKind kind_in_folder(const QString& path) const {
        const QString clean = QDir::cleanPath(path);
        if (!(clean + u'/').startsWith(QDir::cleanPath(folder_) + u'/'))
            return FileKind::outside;
        return open_file_inside(folder_, path).kind();
    }

    void check_companions() {
        for (const QString& name : {notes_name, no_codec_name, help_name}) {
            const FileKind kind = kind_in_folder(folder_ + name);
            if (kind == FileKind::missing)
                report(folder_ + name, 1, QStringLiteral("companion page is missing"));
            else if (kind == FileKind::outside)
                report(folder_ + name, 1,
                       QStringLiteral("companion page lies outside the tutorial folder"));
            else if (kind != FileKind::regular)
                report(
                    folder_ + name, 1,
                    QStringLiteral("companion page is %1, not a file").arg(file_kind_text(kind)));
        }
        for (const QString& name : {notes_name, no_codec_name, help_name, codec_installer_name}) {
            if (is_startable_program(folder_ + name))
                report(folder_ + name, 1,
                       QStringLiteral("companion file is a program; the player opens it as a "
                                      "document and never starts it"));
        }
        if (!video_.present)
            report(folder_ + video_name, 1, QStringLiteral("the video is missing"));
        else if (!video_.frame_count)
            report(folder_ + video_name, 1, video_problem());
    }

    // The player's reason, as a problem line says it: "the video leads outside ...".
    QString video_problem() const {
        QString reason = video_.failure.trimmed();
        if (reason.isEmpty())
            return QStringLiteral("the video cannot be opened; note frames are not checked");
        if (reason.endsWith(u'.'))
            reason.chop(1);
        reason[0] = reason[0].toLower();
        return reason + QStringLiteral("; note frames are not checked");
    }

    const ScannedPage& scanned(const QString& path) {
        auto found = pages_.find(path);
        if (found != pages_.end())
            return *found;
        ScannedPage page;
        // Read as the player reads pages: what was opened, inside the folder, up to its limit.
        const OpenedFile file = open_file_inside(folder_, path);
        page.kind = file.kind();
        page.too_large = file.is_regular() && file.size() > HtmlViewer::max_file_bytes;
        std::optional<QByteArray> bytes;
        if (!page.too_large)
            bytes = file.read_all(HtmlViewer::max_file_bytes);
        if (bytes) {
            page.readable = true;
            page.bytes = std::move(*bytes);
            page.decoded = decode_html(page.bytes);
            page.scan = scan_html_anchors(page.decoded.text);
            for (const AnchorSite& site : page.scan.sites)
                page.folded_anchors.insert(site.name.toCaseFolded());
        }
        return *pages_.insert(path, std::move(page));
    }

    void check_page(const QString& path) {
        const ScannedPage& page = scanned(path);
        if (!page.readable) {
            // Pages that are missing, outside or no file at all were reported where they
            // were named.
            if (page.too_large)
                report(path, 1,
                       QStringLiteral("the page is larger than the player reads (%1)")
                           .arg(mebibytes(HtmlViewer::max_file_bytes)));
            else if (page.kind == FileKind::regular)
                report(path, 1, QStringLiteral("the page cannot be read"));
            return;
        }
        for (int line : lines_with_invalid_bytes(page.bytes, page.decoded.encoding))
            report(path, line,
                   QStringLiteral("bytes that are not valid in the page's encoding (%1)")
                       .arg(QString::fromLatin1(page.decoded.encoding)));
        check_nesting(path, page.scan);
        check_anchor_cases(path, page);
        if (path == folder_ + notes_name)
            check_notes(path, page);
        for (const PageReference& link : page.scan.links)
            check_link(path, page, link);
        const QString page_folder = QFileInfo(path).absolutePath();
        PagePictures pictures;
        for (const PageReference& image : page.scan.images)
            check_image(path, page_folder, image, pictures);
    }

    // Structure the player does not show as written.
    void check_nesting(const QString& path, const ScannedHtml& scan) {
        if (scan.deep_nesting_line > 0)
            report(path, scan.deep_nesting_line,
                   QStringLiteral("tags nested more than %1 deep from here on; the player shows "
                                  "their text without them")
                       .arg(max_tag_depth));
        if (scan.deep_table_line > 0)
            report(path, scan.deep_table_line,
                   QStringLiteral("nested tables here would take the player too long to lay "
                                  "out; it shows this one as plain blocks"));
    }

    // Names that differ only in letter case, as the page writes them or as the player keeps
    // them (NAMEs in upper case): the player keeps one of them. An element named alike by
    // its NAME and its id is one place.
    void check_anchor_cases(const QString& path, const ScannedPage& page) {
        QHash<QString, const AnchorSite*> first_by_folded;
        for (const AnchorSite& site : page.scan.sites) {
            const QString folded = site.name.toCaseFolded();
            const auto found = first_by_folded.constFind(folded);
            if (found == first_by_folded.cend()) {
                first_by_folded.insert(folded, &site);
                continue;
            }
            const AnchorSite& earlier = **found;
            const bool written_alike = earlier.written == site.written;
            if (written_alike && (earlier.line == site.line || earlier.name == site.name))
                continue;
            report(path, site.line,
                   QStringLiteral("anchor '%1' differs only in letter case from anchor '%2' "
                                  "on line %3; the player keeps only one of them")
                       .arg(written_alike ? site.name : site.written,
                            written_alike ? earlier.name : earlier.written)
                       .arg(earlier.line));
        }
    }

    // A name that begins with a digit is meant for a note; one whose frame the player cannot
    // read ("0012a_b", a number too large) is never one.
    void report_unplaced_notes(const QString& path, const NoteIndex& index,
                               const QHash<QString, int>& line_of, int first) {
        for (int i = first; i < index.size(); ++i) {
            const QString name = QString::fromStdString(index.note_anchors()[std::size_t(i)]);
            if (index.note_frame(i) || name.isEmpty() || !name.front().isDigit())
                continue;
            report(path, line_of.value(name.toCaseFolded(), 1),
                   QStringLiteral("anchor '%1' has no frame number the player can read (the "
                                  "digits before its '_', at least five)")
                       .arg(name));
        }
    }

    // The note index, built from the anchor list as the player builds it.
    void check_notes(const QString& path, const ScannedPage& page) {
        const QStringList names = unique_sorted_anchor_names(page.scan.sites);
        QHash<QString, int> line_of;
        for (const AnchorSite& site : page.scan.sites)
            line_of.insert(site.name.toCaseFolded(), site.line);
        NoteIndex index;
        index.build_note_index(names.join(u'\n').toStdString());
        const bool start_in_order = !index.empty();
        if (!start_in_order) {
            if (names.contains(first_note_name))
                report(path, line_of.value(names.front().toCaseFolded(), 1),
                       QStringLiteral("anchor '%1' sorts before %2, so the player finds no notes")
                           .arg(names.front(), first_note_name));
            else
                report(path, 1,
                       QStringLiteral("no anchor %1, so the player finds no notes")
                           .arg(first_note_name));
            // The other notes are checked where the player will place them once the start
            // anchor is in order.
            QStringList others = names;
            others.removeAll(first_note_name);
            index.build_note_index(
                (QStringList{first_note_name} + others).join(u'\n').toStdString());
        }
        // (A start anchor added here, not the page's, is never reported.)
        const int first = start_in_order ? 0 : 1;
        report_unplaced_notes(path, index, line_of, first);
        if (!video_.frame_count)
            return;
        const std::int64_t last_frame = std::int64_t(*video_.frame_count) - 1;
        for (int i = first; i < index.size(); ++i) {
            const auto frame = index.note_frame(i);
            if (!frame || *frame <= last_frame)
                continue;
            const QString name = QString::fromStdString(index.note_anchors()[std::size_t(i)]);
            report(path, line_of.value(name.toCaseFolded(), 1),
                   QStringLiteral("anchor '%1' is at frame %2, past the last frame of the "
                                  "video (%3)")
                       .arg(name)
                       .arg(*frame)
                       .arg(last_frame));
        }
    }

    void check_link(const QString& path, const ScannedPage& page, const PageReference& link) {
        LinkOutcome outcome(folder_);
        if (!follow_link(outcome, outcome, link.target)) {
            if (!page.folded_anchors.contains(link.target.mid(1).toCaseFolded()))
                report(path, link.line,
                       QStringLiteral("link '%1' goes to no anchor of this page").arg(link.target));
        } else if (outcome.loaded_page) {
            check_page_link(path, link, *outcome.loaded_page);
        } else if (outcome.opened_target && outcome.opened_target->startsWith(folder_)) {
            check_file_link(path, link, *outcome.opened_target);
        } else if (outcome.refused_file) {
            check_file_link(path, link, folder_ + link.target);
        }
    }

    // "_page.htm#name": the notes window loads the page and goes to the anchor.
    void check_page_link(const QString& path, const PageReference& link, const QString& file_name) {
        const qsizetype hash = file_name.indexOf(u'#');
        const QString target = folder_ + file_name.left(hash);
        const FileKind kind = kind_in_folder(target);
        if (kind == FileKind::outside) {
            report(path, link.line,
                   QStringLiteral("link '%1' loads a page outside the tutorial folder")
                       .arg(link.target));
            return;
        }
        if (kind == FileKind::missing) {
            report(path, link.line,
                   QStringLiteral("link '%1' loads a page that does not exist").arg(link.target));
            return;
        }
        if (kind != FileKind::regular) {
            report(path, link.line,
                   QStringLiteral("link '%1' loads %2, not a page")
                       .arg(link.target, file_kind_text(kind)));
            return;
        }
        if (hash >= 0) {
            const QString anchor = file_name.mid(hash + 1);
            if (!scanned(target).folded_anchors.contains(anchor.toCaseFolded()))
                report(path, link.line,
                       QStringLiteral("link '%1' goes to no anchor of that page").arg(link.target));
        }
        if (!queued_pages_.contains(target)) {
            queued_pages_.insert(target);
            pending_pages_ << target;
        }
    }

    void check_file_link(const QString& path, const PageReference& link, const QString& target) {
        const QFileInfo info(target);
        const FileKind kind = kind_in_folder(target);
        if (kind == FileKind::outside)
            report(path, link.line,
                   QStringLiteral("link '%1' opens a file outside the tutorial folder")
                       .arg(link.target));
        else if (kind == FileKind::missing)
            report(path, link.line,
                   QStringLiteral("link '%1' opens a file that does not exist").arg(link.target));
        else if (info.isFile() && (info.isExecutable() || is_windows_program_name(target)))
            report(path, link.line, QStringLiteral("link '%1' starts a program").arg(link.target));
    }

    // A picture as the viewer reads and decodes it, within the page's budget for pictures.
    void check_image(const QString& path, const QString& page_folder, const PageReference& image,
                     PagePictures& pictures) {
        const QUrl address(image.target);
        const QString name = picture_name(image.target);
        std::optional<QByteArray> bytes;
        if (is_data_address(address)) {
            bytes = data_address_content(address);
        } else {
            const QString file = resource_path(address, page_folder);
            const FileKind kind = file.isEmpty() ? FileKind::outside : kind_in_folder(file);
            if (kind == FileKind::outside)
                report(path, image.line,
                       QStringLiteral("image '%1' lies outside the tutorial folder").arg(name));
            else if (kind == FileKind::missing)
                report(path, image.line, QStringLiteral("image '%1' does not exist").arg(name));
            else if (kind != FileKind::regular)
                report(
                    path, image.line,
                    QStringLiteral("image '%1' is %2, not a file").arg(name, file_kind_text(kind)));
            if (kind != FileKind::regular)
                return;
            const OpenedFile opened = open_file_inside(folder_, file);
            if (opened.is_regular() && opened.size() > HtmlViewer::max_file_bytes) {
                report(path, image.line,
                       QStringLiteral("image '%1' is larger than the player reads (%2)")
                           .arg(name, mebibytes(HtmlViewer::max_file_bytes)));
                return;
            }
            bytes = opened.read_all(HtmlViewer::max_file_bytes);
        }
        if (!bytes)
            return;
        const PictureJudgement judgement = pictures.judge_decoded(*bytes);
        if (!judgement.left_out.isEmpty())
            report(path, image.line,
                   QStringLiteral("image '%1' is an SVG picture that names other files, which the "
                                  "player leaves out: %2")
                       .arg(name, judgement.left_out.join(QStringLiteral(", "))));
        if (judgement.verdict == PictureVerdict::not_a_picture)
            report(path, image.line,
                   QStringLiteral("image '%1' cannot be decoded as a picture; the player shows "
                                  "it as missing")
                       .arg(name));
        if (judgement.verdict == PictureVerdict::past_budget)
            report(path, image.line,
                   QStringLiteral("image '%1' does not fit in the page's %2 for decoded pictures; "
                                  "the player shows it as missing")
                       .arg(name, mebibytes(PagePictures::default_budget)));
    }

    QString folder_;
    VideoFacts video_;
    std::vector<NotesProblem> problems_;
    QStringList pending_pages_;
    QSet<QString> queued_pages_;
    QHash<QString, ScannedPage> pages_;
};

// Windows-1252 leaves five bytes unassigned.
bool is_unassigned_windows_1252(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

void add_line_once(std::vector<int>& lines, int line) {
    if (lines.empty() || lines.back() != line)
        lines.push_back(line);
}

} // namespace

QString problem_line(const NotesProblem& problem) {
    return QStringLiteral("%1:%2: %3").arg(problem.file).arg(problem.line).arg(problem.message);
}

std::vector<int> lines_with_invalid_bytes(const QByteArray& bytes, const QByteArray& encoding) {
    std::vector<int> lines;
    if (encoding == "windows-1252") {
        int line = 1;
        for (const char c : bytes) {
            if (c == '\n')
                ++line;
            else if (is_unassigned_windows_1252(static_cast<unsigned char>(c)))
                add_line_once(lines, line);
        }
        return lines;
    }
    // Sixteen-bit text decodes every byte pair (an unpaired surrogate included).
    if (encoding.startsWith("UTF-16"))
        return lines;
    // Byte-oriented encodings: line by line, each with a fresh decoder, so that one fault
    // is reported on its own line and does not hide the next.
    int line = 1;
    for (const QByteArray& text : bytes.split('\n')) {
        QStringDecoder decoder(encoding.constData(), QStringDecoder::Flag::Stateless);
        if (!decoder.isValid())
            return lines;
        const QString decoded = decoder.decode(text);
        if (decoder.hasError())
            add_line_once(lines, line);
        ++line;
    }
    return lines;
}

std::vector<NotesProblem> check_tutorial(const QString& folder, const VideoFacts& video) {
    return TutorialChecker(folder, video).run();
}

int run_notes_check(const QString& folder, const FrameCounter& count_frames, QTextStream& out,
                    QTextStream& err) {
    const QFileInfo info(folder);
    if (!info.isDir() || !QDir(folder).isReadable()) {
        err << "quillon-video: cannot read the tutorial folder " << folder << Qt::endl;
        return 2;
    }
    VideoFacts video;
    // Anything under the video's name is judged by the player's rule (a named pipe, a folder
    // or a link that leads outside are reported, never read).
    const QFileInfo video_file(folder + video_name);
    video.present = video_file.exists() || video_file.isSymLink();
    if (video.present) {
        VideoOpening opening = count_frames(folder + video_name);
        video.frame_count = opening.frame_count;
        video.failure = std::move(opening.failure);
    }
    const std::vector<NotesProblem> problems = check_tutorial(folder, video);
    for (const NotesProblem& problem : problems)
        out << problem_line(problem) << Qt::endl;
    return problems.empty() ? 0 : 1;
}

} // namespace quillon
