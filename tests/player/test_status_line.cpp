// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The status line looks exactly as a right-aligned, vertically centred QLabel with its text,
// for each text the player writes into it, as its text and font change.

#include "player/player_texts.h"
#include "player/status_line.h"

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

void style_like_the_player(QLabel& label, const QFont& font) {
    label.setFont(font);
    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label.setTextFormat(Qt::PlainText);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Window, QColor(255, 255, 0));
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    label.setFixedSize(1912, 17);
}

QFont status_font(int pixels) {
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(pixels);
    return font;
}

TEST(StatusLine, LooksExactlyAsALabelWithTheSameTextAsTheTextChanges) {
    QLabel label;
    StatusLine line;
    style_like_the_player(label, status_font(12));
    style_like_the_player(line, status_font(12));
    const QString texts[] = {
        QString::fromStdString(frame_counter_text(0, 500)),
        QString::fromStdString(frame_counter_text(123, 500)),
        QString::fromStdString(frame_counter_text(124, 500)),
        QString::fromStdString(frame_counter_text(7, 25)),
        QString::fromLatin1(owner_notice), // no gap: one piece
        QStringLiteral("frame 1    of 2    and more"),
        QString(),
    };
    for (const QString& text : texts) {
        label.setText(text);
        line.setText(text);
        EXPECT_EQ(line.grab().toImage(), label.grab().toImage())
            << "\"" << text.toStdString() << "\"";
    }
    // A new font lays both pieces out again.
    label.setFont(status_font(15));
    line.setFont(status_font(15));
    EXPECT_EQ(line.grab().toImage(), label.grab().toImage());
}

} // namespace
