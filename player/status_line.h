// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status line under the picture: a label whose one line of plain text stands at its right
// edge, centred from top to bottom. While the video plays, only the frame number at the head
// of its text changes ("frame 123", then a wide gap, the frame count and the owner notice):
// the text is laid out in two pieces, the head and the rest from the first wide gap on, each
// laid out again only when it changes. It looks exactly as a QLabel with that text does.

#include <QLabel>
#include <QStaticText>

namespace quillon {

class StatusLine : public QLabel {
public:
    explicit StatusLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void take_pieces(const QString& text);

    QStaticText head_;
    QStaticText rest_;
    bool font_changed_ = true;
};

} // namespace quillon
