// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/status_line.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace quillon {

namespace {

const QString wide_gap = QStringLiteral("    ");

QStaticText plain_piece() {
    QStaticText piece;
    piece.setTextFormat(Qt::PlainText);
    // Blanks at the end of a piece still take their room, as they do inside one line.
    QTextOption option;
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    piece.setTextOption(option);
    return piece;
}

// Only a changed piece is laid out again, for the font it is drawn in (its size is measured
// before it is drawn).
void set_piece_text(QStaticText& piece, const QString& text, const QFont& font, bool font_changed) {
    if (piece.text() == text && !font_changed)
        return;
    piece.setText(text);
    piece.prepare(QTransform(), font);
}

} // namespace

StatusLine::StatusLine(QWidget* parent)
    : QLabel(parent), head_(plain_piece()), rest_(plain_piece()) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void StatusLine::take_pieces(const QString& text) {
    const qsizetype gap = text.indexOf(wide_gap);
    set_piece_text(head_, gap < 0 ? text : text.left(gap), font(), font_changed_);
    set_piece_text(rest_, gap < 0 ? QString() : text.mid(gap), font(), font_changed_);
    font_changed_ = false;
}

void StatusLine::paintEvent(QPaintEvent*) {
    take_pieces(text());
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRectF area = contentsRect();
    const qreal rest_width = rest_.size().width();
    const qreal head_width = head_.size().width();
    const qreal top = area.top() + (area.height() - QFontMetricsF(font()).height()) / 2;
    painter.drawStaticText(QPointF(area.right() - rest_width, top), rest_);
    painter.drawStaticText(QPointF(area.right() - rest_width - head_width, top), head_);
}

void StatusLine::changeEvent(QEvent* event) {
    // Laid out for the old font, the pieces are laid out again for the new one.
    if (event->type() == QEvent::FontChange)
        font_changed_ = true;
    QLabel::changeEvent(event);
}

} // namespace quillon
