// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page header of printed notes: eight lines of HTML naming the date and time of
// printing, the document's title and "page N of M". The values go in without escaping, so
// markup in a title is markup in the header.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quillon {

QStringList print_header_lines(const QString& date, const QString& time, const QString& title,
                               int page_number, int page_count);

// Date and time as the user's regional settings write them (short date, long time).
QString print_header_date(const QDateTime& when);
QString print_header_time(const QDateTime& when);

} // namespace quillon
