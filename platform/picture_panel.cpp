// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/picture_panel.h"

#include "platform/logging.h"
#include "platform/messages.h"
#include "platform/mpv_library.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace quillon {

namespace {

constexpr int panel_width = 1008;
constexpr int panel_height = 620;
constexpr std::size_t buffer_alignment = 64;

std::size_t aligned_size(std::size_t size) {
    return (size + buffer_alignment - 1) / buffer_alignment * buffer_alignment;
}

// mpv leaves the fourth byte of each "bgr0" pixel at zero, where Qt's RGB32 wants 0xff. An
// X server ignores that byte; a Wayland compositor takes the window's buffer as having alpha and
// shows a picture with zero alpha as nothing (or washed out to white). Each row gets it set,
// in the buffer itself (a copy of the image made elsewhere must not come loose from it).
void make_opaque(unsigned char* pixels, std::size_t stride, int width, int height) {
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x)
            row[x] |= 0xff000000u;
    }
}

} // namespace

void PicturePanel::BufferDeleter::operator()(unsigned char* buffer) const {
    std::free(buffer);
}

PicturePanel::PicturePanel(QWidget* parent) : QWidget(parent) {
    setFixedSize(panel_width, panel_height);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::ClickFocus);
}

void PicturePanel::show_picture(bool shown) {
    const Showing showing = shown ? Showing::picture : Showing::black;
    if (showing == showing_)
        return;
    showing_ = showing;
    update();
}

void PicturePanel::ensure_picture_buffer(QSize size) {
    if (picture_.size() == size && buffer_)
        return;
    stride_ = aligned_size(std::size_t(size.width()) * 4);
    const std::size_t bytes = aligned_size(stride_ * std::size_t(size.height()));
    buffer_.reset(static_cast<unsigned char*>(std::aligned_alloc(buffer_alignment, bytes)));
    if (!buffer_)
        throw std::bad_alloc();
    // mpv's "bgr0" is Qt's RGB32 on little-endian machines and "0rgb" on big-endian ones:
    // the format of the window's backing store, so drawing the picture is a plain copy.
    picture_ = QImage(buffer_.get(), size.width(), size.height(), qsizetype(stride_),
                      QImage::Format_RGB32);
    picture_.fill(Qt::black);
    // A picture of another size leaves black where the old one was larger.
    update();
}

// The picture in the screen's own pixels: at a whole-number scale mpv draws it at its own
// size and the paint repeats each pixel exactly; at a fractional scale mpv's scaler draws it
// at the size it takes on the screen, so that every column of the recording comes out
// equally wide.
QSize PicturePanel::rendered_picture_size() const {
    const qreal ratio = devicePixelRatioF();
    if (std::abs(ratio - std::round(ratio)) < 0.01)
        return video_size_;
    return {int(std::lround(video_size_.width() * ratio)),
            int(std::lround(video_size_.height() * ratio))};
}

bool PicturePanel::drawn_at_other_scale() const {
    return !picture_.isNull() && video_size_known() && picture_.size() != rendered_picture_size();
}

bool PicturePanel::draw(mpv_render_context* context) {
    const QSize size = rendered_picture_size();
    ensure_picture_buffer(size);
    int mpv_size[] = {size.width(), size.height()};
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    char format[] = "bgr0";
#else
    char format[] = "0rgb";
#endif
    std::size_t stride = stride_;
    int block_for_target_time = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, mpv_size},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, buffer_.get()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block_for_target_time},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_library().render_context_render(context, params) < 0)
        return false;
    make_opaque(buffer_.get(), stride_, size.width(), size.height());
    // Drawn at the screen's size, the image stands for the picture's own size in the layout.
    picture_.setDevicePixelRatio(size.width() == video_size_.width() ? 1.0 : devicePixelRatioF());
    return true;
}

QRect PicturePanel::shown_picture_rect() const {
    if (picture_.isNull() || showing_ != Showing::picture)
        return {};
    return QRect(QPoint(0, 0), picture_.deviceIndependentSize().toSize());
}

// Only what was exposed is painted: the picture in the screen's own format (a plain copy
// into the window at its own scale), and black around it, so that no pixel is written twice.
void PicturePanel::paintEvent(QPaintEvent* event) {
    report_errors([this, event] {
        if (!picture_.isNull() && picture_.size() != rendered_picture_size())
            QMetaObject::invokeMethod(
                this, [this] { report_errors([this] { scale_changed(); }); }, Qt::QueuedConnection);
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect shown = shown_picture_rect();
        for (const QRect& black : event->region() - shown)
            painter.fillRect(black, Qt::black);
        const QRegion exposed = event->region() & shown;
        if (exposed.isEmpty())
            return;
        // Rectangle by rectangle, each the only clip: where another window covers part of the
        // picture (the notes window), the exposed part is no rectangle, and drawn through such
        // a clip the picture would be blended pixel by pixel instead of copied row by row.
        for (const QRect& part : exposed) {
            painter.setClipRect(part);
            if (picture_.devicePixelRatio() == 1.0)
                painter.drawImage(part.topLeft(), picture_, part);
            else
                painter.drawImage(QPoint(0, 0), picture_); // one image pixel to one screen pixel
        }
        if (std::exchange(first_picture_, FirstPicture::shown) == FirstPicture::due) {
            qCDebug(video_log) << "first picture shown";
            emit first_picture_shown();
        }
    });
}

void PicturePanel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!shown_picture_rect().contains(event->position().toPoint()))
        return;
    const Qt::MouseButton button = event->button();
    report_errors([this, button] { emit picture_pressed(button); });
}

} // namespace quillon
