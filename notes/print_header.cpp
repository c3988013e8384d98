// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/print_header.h"

#include <QLocale>

namespace quillon {

// Builds the header of one printed page as a list of HTML pieces, with the date, time, title and
// page numbers set into fixed markup. The date and time arrive as finished text, in the form the
// two functions below produce from a QDateTime.
QStringList print_header_lines(const QString& date, const QString& time, const QString& title,
                               int page_number, int page_count) {
    // The pieces form one document only in this order: the span opened in the second is closed in
    // the last, and the table row opened in the third is closed after its three cells.
    return {
        QStringLiteral("<HTML><BODY BGCOLOR=\"#FFFFFF\">"),
        QStringLiteral("<SPAN STYLE=\"FONT-WEIGHT:NORMAL; COLOR:#000000; FONT-FAMILY:'Arial';\">"),
        QStringLiteral("<TABLE WIDTH=\"100%\" COLS=\"3\" ROWS=\"1\"><TR>"),
        QStringLiteral("<TD ALIGN=LEFT><SPAN STYLE=\"FONT-SIZE:11PX;\">printed from Quillon Video "
                       "notes &nbsp;on  &nbsp;") +
            date + QStringLiteral(" &nbsp;at &nbsp;") + time + QStringLiteral("</SPAN></TD>"),
        QStringLiteral("<TD ALIGN=CENTER><SPAN STYLE=\"FONT-SIZE:14PX;\">") + title +
            QStringLiteral("</SPAN></TD>"),
        QStringLiteral("<TD WIDTH=\"25%\" ALIGN=RIGHT><SPAN STYLE=\"FONT-SIZE:14PX;\">"
                       "page&nbsp;&nbsp;&nbsp;<SPAN STYLE=\"FONT-SIZE:18PX;\">") +
            QString::number(page_number) +
            QStringLiteral("</SPAN>&nbsp;&nbsp;&nbsp;of&nbsp;&nbsp;") +
            QString::number(page_count) + QStringLiteral("</SPAN></TD>"),
        QStringLiteral("</TR></TABLE><HR NOSHADE COLOR=BLACK SIZE=1>"),
        QStringLiteral("</SPAN></BODY></HTML>"),
    };
}

QString print_header_date(const QDateTime& when) {
    // Takes the date in the time zone that the value itself carries, without converting it.
    // Passing the same value to print_header_time keeps the pair consistent around midnight.
    return QLocale::system().toString(when.date(), QLocale::ShortFormat);
}

QString print_header_time(const QDateTime& when) {
    return QLocale::system().toString(when.time(), QLocale::LongFormat);
}

} // namespace quillon
