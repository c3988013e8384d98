// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/layout_resolution.h"

#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <optional>
#include <vector>

namespace quillon {

// Re-expresses a document's font sizes and horizontal block lengths for a chosen pixel density, in
// a way that can be repeated for another density. The device derives its DPI from that density and
// the screen's DPI, and point sizes are computed against it. Both passes first collect what to
// change, then apply it in one cursor edit, keeping the page's own values inside the formats so
// that a later run starts from them. No paint device is attached here: the point sizes come out
// right only if the layout measures against the same device.
int screen_logical_dpi() {
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 96;
}

// The screen's DPI is read once, here. For 144 pixels per inch on a 96 DPI screen this gives 144 x
// 96 / 108 = 128. The minimum of 1 keeps later divisions by dpi_ valid.
LayoutResolutionDevice::LayoutResolutionDevice(int pixels_per_inch)
    : ppi_(pixels_per_inch),
      dpi_(std::max(1, int(std::lround(pixels_per_inch * screen_logical_dpi() / 108.0)))) {}

double LayoutResolutionDevice::point_size_for(double points) const {
    // Rounding happens in pixels, before converting back to points: 12 points at 144 per inch are
    // 24 pixels, which at a device DPI of 128 is 13.5 points.
    const double pixels = std::max(1.0, std::round(ppi_ * points / 72.0));
    return pixels * 72.0 / dpi_;
}

int LayoutResolutionDevice::pixel_size_for(double page_pixels) const {
    return std::max(1, int(std::lround(page_pixels * ppi_ / 108.0)));
}

int LayoutResolutionDevice::metric(PaintDeviceMetric metric) const {
    constexpr int side = 4096; // the layout never asks for the device's size
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
        return side;
    case PdmWidthMM:
    case PdmHeightMM:
        return int(side * 25.4 / dpi_);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return dpi_;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt reads this metric as a fixed-point ratio, so the bare scale constant means 1, in
        // agreement with the case above.
        return int(devicePixelRatioFScale());
    }
    return 0;
}

namespace {

bool has_explicit_size(const QTextFormat& format) {
    return format.hasProperty(QTextFormat::FontPointSize) ||
           format.hasProperty(QTextFormat::FontPixelSize);
}

bool has_horizontal_lengths(const QTextBlockFormat& format) {
    return format.leftMargin() != 0 || format.rightMargin() != 0 || format.textIndent() != 0;
}

// The page's own sizes and lengths, kept in each converted format, so that the document can
// be converted again for another resolution without importing the page again.
enum OriginalProperty {
    original_pixel_size = QTextFormat::UserProperty + 0x5150,
    original_point_size,
    original_left_margin,
    original_right_margin,
    original_text_indent,
};

// Only the first call stores a value; on later runs the property already holds a converted size,
// which must not replace the original.
void keep_original(QTextFormat& format, int original, int property) {
    if (!format.hasProperty(original))
        format.setProperty(original, format.property(property));
}

QTextCharFormat converted(QTextCharFormat format, const LayoutResolutionDevice& device) {
    if (format.hasProperty(QTextFormat::FontPixelSize))
        keep_original(format, original_pixel_size, QTextFormat::FontPixelSize);
    else if (format.hasProperty(QTextFormat::FontPointSize))
        keep_original(format, original_point_size, QTextFormat::FontPointSize);
    // The pixel original is tested first because a format converted from pixels carries a point
    // size afterwards, which the next run records as a point original too. That one is derived and
    // must not win.
    if (format.hasProperty(original_pixel_size)) {
        const int pixels = device.pixel_size_for(format.intProperty(original_pixel_size));
        format.clearProperty(QTextFormat::FontPixelSize);
        // For example, 10 page pixels at 144 per inch become 13 layout pixels, or 13 x 72 / 128 =
        // 7.3125 points.
        format.setProperty(QTextFormat::FontPointSize, pixels * 72.0 / device.device_dpi());
    } else if (format.hasProperty(original_point_size)) {
        format.setFontPointSize(device.point_size_for(format.doubleProperty(original_point_size)));
    }
    return format;
}

// A text range, end exclusive, and the index its format had before any change.
struct Restyle {
    int begin;
    int end;
    int format_index;
};

} // namespace

namespace {

void convert_font_sizes(QTextDocument& document, const LayoutResolutionDevice& device) {
    const QList<QTextFormat> formats = document.allFormats();
    QHash<int, QTextCharFormat> conversions;
    for (qsizetype i = 0; i < formats.size(); ++i)
        if (formats[i].isCharFormat() && has_explicit_size(formats[i]))
            conversions.insert(int(i), converted(formats[i].toCharFormat(), device));
    if (conversions.isEmpty())
        return;

    // Changes are gathered first because restyling can split or merge the fragments being
    // iterated. The positions stay valid, since formatting alters no text.
    std::vector<Restyle> restyles;
    std::vector<std::pair<int, int>> block_restyles; // block position, format index
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // An empty block has no fragments, so its own character format has to be converted
        // separately.
        if (conversions.contains(block.charFormatIndex()))
            block_restyles.emplace_back(block.position(), block.charFormatIndex());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (conversions.contains(fragment.charFormatIndex()))
                restyles.push_back({fragment.position(), fragment.position() + fragment.length(),
                                    fragment.charFormatIndex()});
        }
    }
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const Restyle& r : restyles) {
        cursor.setPosition(r.begin);
        cursor.setPosition(r.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(conversions.value(r.format_index));
    }
    for (const auto& [position, index] : block_restyles) {
        cursor.setPosition(position);
        cursor.setBlockCharFormat(conversions.value(index));
    }
    cursor.endEditBlock();
}

// The layout scales a block's top and bottom margins to the device but takes its left and
// right margins and its first-line indent as layout pixels: scale those here.
void scale_horizontal_block_lengths(QTextDocument& document, const LayoutResolutionDevice& device) {
    // Taken from the requested density, not from dpi_, so the rounding of dpi_ does not enter: at
    // 144 a margin of 40 becomes 53.33.
    const double factor = device.pixels_per_inch() / 108.0;
    QHash<int, std::optional<QTextBlockFormat>> scaled; // by format index; none: nothing to do
    std::vector<std::pair<int, int>> restyles;          // block position, format index
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int index = block.blockFormatIndex();
        auto found = scaled.constFind(index);
        if (found == scaled.cend()) {
            QTextBlockFormat format = block.blockFormat();
            std::optional<QTextBlockFormat> result;
            // Originals are stored once, before the first scaling. At factor 1 nothing is stored,
            // as the margins still are the page's own.
            if (!format.hasProperty(original_left_margin) && factor != 1.0 &&
                has_horizontal_lengths(format)) {
                format.setProperty(original_left_margin, format.leftMargin());
                format.setProperty(original_right_margin, format.rightMargin());
                format.setProperty(original_text_indent, format.textIndent());
            }
            // The three originals are set together, so the left one stands for all. This also runs
            // at factor 1, which brings earlier scaled lengths back to the page's values.
            if (format.hasProperty(original_left_margin)) {
                format.setLeftMargin(format.doubleProperty(original_left_margin) * factor);
                format.setRightMargin(format.doubleProperty(original_right_margin) * factor);
                format.setTextIndent(format.doubleProperty(original_text_indent) * factor);
                result = format;
            }
            found = scaled.insert(index, result);
        }
        if (*found)
            restyles.emplace_back(block.position(), index);
    }
    if (restyles.empty())
        return;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const auto& [position, index] : restyles) {
        cursor.setPosition(position);
        // Dereferencing is valid because only indexes with a result were recorded.
        cursor.setBlockFormat(*scaled.value(index));
    }
    cursor.endEditBlock();
}

} // namespace

void apply_layout_resolution(QTextDocument& document, const LayoutResolutionDevice& device,
                             const QString& default_family) {
    QFont font(default_family);
    // Text without an explicit size follows this default font, so it needs no conversion of its
    // own.
    font.setPointSizeF(device.point_size_for(12));
    document.setDefaultFont(font);
    convert_font_sizes(document, device);
    scale_horizontal_block_lengths(document, device);
}

} // namespace quillon
