// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The notes viewer: HTML pages on QTextBrowser, laid out at the viewer's own pixels per inch,
// with case-insensitive anchors (including those Qt's import drops), raw link texts in its
// events, and the designed look (light cyan page, Arial 12 pt, red link under the pointer).

#include <QHash>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextBrowser>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quillon {

class LayoutResolutionDevice;
class PagePictures;

// The file an image or style sheet of a page comes from: names relative to the page come
// from the page's folder, and "\" in a name separates folders as "/" does. Empty for an
// empty name.
QString resource_path(const QUrl& name, const QString& page_folder);

struct ReadingPosition {
    int block = -1;
    int offset = 0;
};

class HtmlViewer : public QTextBrowser {
public:
    explicit HtmlViewer(QWidget* parent = nullptr);
    ~HtmlViewer() override;

    // The text size: pages loaded or laid out again from now on take this resolution.
    int pixels_per_inch() const { return pixels_per_inch_; }
    void set_pixels_per_inch(int ppi) { pixels_per_inch_ = std::max(1, ppi); }
    // The resolution the page shown was laid out at.
    int page_pixels_per_inch() const;

    // The tutorial folder: from now on pages, and the images and style sheets they name, are
    // read only from inside it (after following "..", "." and symbolic links). Without a
    // folder, pages come from anywhere and their files only from the page's own folder.
    void set_folder(const QString& folder) { folder_ = folder; }

    // Loads, lays out and shows the file, then goes to the anchor when one is given (a "#" in
    // the file's path is part of its name). Throws UserError "Can't locate file: <file>" when
    // the file is missing, not a regular file or outside the folder, and "File too large:
    // <file>" past max_file_bytes; the page shown stays.
    void load_file(const QString& file, const QString& anchor = QString());
    // Shows the HTML made of the lines, each followed by a line break.
    void load_html_lines(const QStringList& lines);

    QString anchor_names() const;
    bool scroll_to_anchor(const QString& name);

    ReadingPosition reading_position() const;
    void set_reading_position(const ReadingPosition& position);
    int scroll_offset() const;
    void set_scroll_offset(int offset);
    int scroll_step() const;
    void set_scroll_step(int pixels);

    void select_all();
    void copy_selection();

    QString document_title() const;
    double print_scale() const { return print_scale_; }
    void set_print_scale(double scale);
    QString loaded_file() const { return loaded_file_; }
    // The bytes of the file shown, as they were read; empty when no file is shown.
    QByteArray loaded_bytes() const;
    bool shows_document() const { return page_ != nullptr; }
    // True while the page shown is still being laid out in the background.
    bool laying_out() const { return laying_out_; }
    // Top and bottom page margin in page pixels (5 as designed; the print header uses 0),
    // for the pages loaded from now on.
    void set_end_margin(int pixels) { end_margin_ = pixels; }

    // The designed look, which the header viewer of printing copies.
    static QColor default_background();
    static QString default_font_family() { return QStringLiteral("Arial"); }
    static QString default_pre_font_family() { return QStringLiteral("Courier New"); }

    // The largest page, image or style sheet that is read; larger ones count as missing.
    static constexpr qint64 max_file_bytes = 64 * 1024 * 1024;

    // Events (plain callbacks, called on the UI thread).
    std::function<bool(const QString& link_text)> on_hot_spot_click;   // true: handled
    std::function<void(const QString& link_text)> on_hot_spot_covered; // "" when leaving
    std::function<void()> on_enter;
    std::function<void(const QPoint& global_pos)> on_context_menu;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Page;
    QVariant load_resource(int type, const QUrl& name);
    void click_link(const QMouseEvent* event, bool selected_by_drag);
    void show_page(const QString& html, const QString& folder);
    void lay_out_again();
    std::optional<QByteArray> read_page_resource(const QUrl& name) const;
    void ensure_geometry();
    void start_background_layout();
    void note_layout_progress();
    void note_relayout();
    void update_pointer_shape();
    void lay_out_down_to(int y) const;
    QRectF lay_out_block(const QTextBlock& block) const;
    int anchor_y(int position) const;
    QTextBlock block_at(int y) const;
    QString link_under(const QPoint& viewport_point) const;
    void set_covered_link(const QString& link);
    void update_link_colours();

    std::unique_ptr<Page> page_;
    QString folder_;
    QString resource_folder_;                // the folder of the page shown or being built
    std::unique_ptr<PagePictures> pictures_; // those of the page shown or being built
    QString loaded_file_;
    double print_scale_ = 1.0;
    int end_margin_ = 5;
    int pixels_per_inch_ = 108;
    QString covered_link_;
    QString pressed_link_;
    QPoint press_position_;
    std::pair<int, int> selection_at_press_; // the text cursor's anchor and position
    QSet<QString> visited_links_;
    bool laying_out_ = false;       // the layout of the page shown goes on in the background
    bool keeping_position_ = false; // while set, a width change keeps no reading place of its own
};

} // namespace quillon
