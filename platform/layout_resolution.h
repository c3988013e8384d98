// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Laying a document out as if the screen had a chosen number of pixels to the inch.
//
// The document layout measures against a small paint device that reports a logical DPI d,
// which scales pixel lengths (margins, widths, image sizes) by d / screen DPI; d is chosen so
// that this factor is ppi / 108, i.e. a pixel of the page counts as 1/108 inch. Font sizes
// are set so that text of P points is round(ppi x P / 72) pixels high, whatever d is.

#include <QPaintDevice>

class QTextDocument;

namespace quillon {

class LayoutResolutionDevice : public QPaintDevice {
public:
    explicit LayoutResolutionDevice(int pixels_per_inch);
    int pixels_per_inch() const { return ppi_; }
    int device_dpi() const { return dpi_; }
    QPaintEngine* paintEngine() const override { return nullptr; }

    // The point size that resolves, on this device, to round(ppi x points / 72) pixels.
    double point_size_for(double points) const;
    // A page's pixel length, at 1/108 inch per pixel, in layout pixels (at least 1).
    int pixel_size_for(double page_pixels) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int ppi_;
    int dpi_;
};

// The DPI Qt scales pixel lengths against: the primary screen's logical DPI.
int screen_logical_dpi();

// Gives the document its default font (family, 12 points) at the device's resolution,
// converts the explicit font sizes of the imported page and scales the horizontal block
// margins and indents that the layout itself leaves unscaled; call right after the import,
// and again, with another device, to lay the same document out at another resolution.
void apply_layout_resolution(QTextDocument& document, const LayoutResolutionDevice& device,
                             const QString& default_family);

} // namespace quillon
