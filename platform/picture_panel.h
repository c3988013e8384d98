// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The panel that shows the video: black (1008x620 until the player sizes it), with the
// picture at its own size in the top-left corner while a file is open, drawn by mpv's
// software renderer into an image in the screen's own format on the user-interface thread.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <cstddef>
#include <memory>

struct mpv_render_context;

namespace quillon {

class PicturePanel : public QWidget {
    Q_OBJECT

public:
    explicit PicturePanel(QWidget* parent = nullptr);

    // The last frame drawn (null before the first); its pixels change at the next draw.
    const QImage& picture() const { return picture_; }

signals:
    // A new picture() is ready.
    void picture_rendered();
    // The picture of the file opened last has been painted on the panel for the first time.
    void first_picture_shown();
    // A mouse button went down on the picture (not on the black around it) while it is shown.
    void picture_pressed(Qt::MouseButton button);

protected:
    // The size of the video's picture in pixels (0 by 0: not known yet).
    void set_video_size(QSize size) { video_size_ = size; }
    QSize video_size() const { return video_size_; }
    bool video_size_known() const { return video_size_.width() > 0 && video_size_.height() > 0; }
    // Whether the picture is shown (a file is open) or only black.
    void show_picture(bool shown);
    // The next paint of a picture is the first of a newly opened file.
    void expect_first_picture() { first_picture_ = FirstPicture::due; }
    // Draws mpv's current frame into picture() at the screen's size; false when mpv could
    // not. The area is repainted by the caller.
    bool draw(mpv_render_context* context);
    // Where the picture is painted on the panel (empty while none is shown).
    QRect shown_picture_rect() const;
    // Called (from the event loop) when the screen's scale no longer fits the picture drawn.
    virtual void scale_changed() {}
    // Whether picture() is drawn at another size than the screen's scale asks for.
    bool drawn_at_other_scale() const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct BufferDeleter {
        void operator()(unsigned char* buffer) const;
    };
    enum class Showing { black, picture };
    enum class FirstPicture { shown, due };

    QSize rendered_picture_size() const;
    void ensure_picture_buffer(QSize size);

    QSize video_size_;
    Showing showing_ = Showing::black;
    FirstPicture first_picture_ = FirstPicture::shown;
    std::unique_ptr<unsigned char[], BufferDeleter> buffer_;
    std::size_t stride_ = 0;
    QImage picture_;
};

} // namespace quillon
