// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lengths of a page's style rules in physical units, made into lengths the text importer
// knows. Qt's importer reads px, em and ex only and takes any other length as 0, so a margin
// of "1in" or a padding of "6pt" would vanish.
//
// A page pixel counts as 1/108 inch (the layout scales pixel lengths to the current pixels
// per inch), so pt, pc, in, cm and mm become page pixels at 108 to the inch and end up at the
// current pixels per inch. Font sizes are the exception: they become points (1in = 72pt),
// which the layout turns into whole pixels at the current pixels per inch itself; a font size
// already in points stays as written.

#include <QString>

namespace quillon {

// Converts the lengths in a style sheet or in the declarations of a STYLE attribute. Only
// numbers that stand as a value (not inside names, strings, comments or url()) are changed;
// everything else is kept character for character.
QString css_lengths_in_pixels(const QString& css);

} // namespace quillon
