// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of one page, decoded within a budget of memory, and SVG pictures that name no
// other file. A picture is judged on its header before it is decoded; the same picture named
// many times (under other names, or in data addresses) is decoded once. The viewer decodes
// through it and the notes checker judges through it, so both apply the same rules.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace quillon {

enum class PictureVerdict {
    shown,
    past_budget,   // would take more memory than the page has left for pictures
    not_a_picture, // no format the viewer decodes, or a broken or empty picture
};

struct PictureJudgement {
    PictureVerdict verdict = PictureVerdict::not_a_picture;
    // What an SVG picture names that the viewer leaves out (files, addresses, nested SVG
    // pictures, pictures past the budget): the picture shows without them.
    QStringList left_out;
};

class PagePictures {
public:
    // What one page's pictures may take, decoded: 256 MiB.
    static constexpr qint64 default_budget = qint64(256) * 1024 * 1024;

    explicit PagePictures(qint64 budget_bytes = default_budget) : budget_(budget_bytes) {}

    // The picture the bytes hold, or a null image when they hold none or it does not fit in
    // what is left of the budget.
    QImage decode(const QByteArray& bytes);
    // What decode would make of the bytes, without decoding them.
    PictureJudgement judge(const QByteArray& bytes);
    // What decode made of the bytes, the picture let go once judged (what it takes still
    // counts against the budget, as the viewer keeps it): a picture whose header is in order
    // may still be broken.
    PictureJudgement judge_decoded(const QByteArray& bytes);
    // The memory the pictures admitted so far take.
    qint64 spent() const { return spent_; }

private:
    struct Entry {
        PictureJudgement judgement;
        QImage image;
        QByteArray svg;     // the SVG to render, rewritten without references
        qint64 charged = 0; // what the picture counts against the budget
        bool decoded = false;
    };
    Entry& admit(const QByteArray& bytes);

    QHash<QByteArray, Entry> known_; // by a digest of the bytes
    qint64 budget_;
    qint64 spent_ = 0;
};

// An SVG document rewritten without anything that would make a renderer read anything but
// the document: processing instructions, the document type, every reference that is not to
// the document itself ("#id"), and pictures other than raster pictures in data addresses,
// at most max_picture_bytes of them decoded.
struct SelfContainedSvg {
    QByteArray svg;
    QStringList left_out;
    qint64 picture_bytes = 0; // what its raster pictures take, decoded
};
std::optional<SelfContainedSvg> self_contained_svg(const QByteArray& bytes,
                                                   qint64 max_picture_bytes);

// The content of a "data:" address; nullopt for another address or a malformed one.
std::optional<QByteArray> data_address_content(const QUrl& address);
bool is_data_address(const QUrl& address);

} // namespace quillon
