// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/page_pictures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace quillon {

namespace {

constexpr qint64 bytes_per_pixel = 4; // pictures are kept as 32-bit pixels

qint64 decoded_bytes(QSize size) {
    return qint64(size.width()) * size.height() * bytes_per_pixel;
}

// A shortened address for a list of what was left out: data addresses can be megabytes long.
QString shortened(const QString& address) {
    constexpr qsizetype shown = 40;
    return address.size() <= shown ? address : address.left(shown) + QStringLiteral("...");
}

// Text that may be an XML document: SVG is, every raster format is not. Gzip-compressed SVG
// is not read.
bool looks_like_xml(const QByteArray& bytes) {
    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    return text.trimmed().startsWith('<');
}

// The raster format the bytes hold ("png", "jpeg", ...); empty for none, for SVG (which the
// raster path would render with its references) and for XML text.
QByteArray raster_format(QImageReader& reader, const QByteArray& bytes) {
    if (looks_like_xml(bytes))
        return {};
    const QByteArray format = reader.format();
    return format.startsWith("svg") ? QByteArray() : format;
}

struct RasterHeader {
    QSize size; // invalid when the format does not tell before decoding
};

std::optional<RasterHeader> raster_header(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (raster_format(reader, bytes).isEmpty())
        return std::nullopt;
    return RasterHeader{reader.size()};
}

QImage decode_raster(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (raster_format(reader, bytes).isEmpty())
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The form the view paints without a converted copy.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
    return image;
}

QImage render_svg(const QByteArray& svg) {
    QSvgRenderer renderer(svg);
    const QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// The picture of an SVG image element's data address, decoded as the SVG renderer decodes
// it (the text after the last "base64,"), when it is a raster picture of a known size.
std::optional<QSize> data_picture_size(QStringView href) {
    const qsizetype start = href.lastIndexOf(u"base64,");
    if (!href.startsWith(u"data") || start < 0)
        return std::nullopt;
    const QByteArray payload = QByteArray::fromBase64(href.sliced(start + 7).toLatin1());
    const std::optional<RasterHeader> header = raster_header(payload);
    if (!header || header->size.isEmpty())
        return std::nullopt;
    return header->size;
}

class SvgRewriter {
public:
    explicit SvgRewriter(qint64 max_picture_bytes) : max_picture_bytes_(max_picture_bytes) {}

    std::optional<SelfContainedSvg> rewrite(const QByteArray& bytes) {
        QXmlStreamReader reader(bytes);
        QXmlStreamWriter writer(&result_.svg);
        writer.writeStartDocument();
        int depth = 0;
        bool root_seen = false;
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (depth == 0) {
                    if (root_seen || reader.name() != u"svg")
                        return std::nullopt;
                    root_seen = true;
                }
                if (reader.name() == u"image" && !admit_image(reader.attributes())) {
                    reader.skipCurrentElement();
                    continue;
                }
                write_start(reader, writer);
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                writer.writeEndElement();
                --depth;
                break;
            case QXmlStreamReader::Characters:
                if (depth > 0)
                    writer.writeCurrentToken(reader);
                break;
            default: // the document type, processing instructions, comments: left out
                break;
            }
        }
        if (reader.hasError() || !root_seen)
            return std::nullopt;
        writer.writeEndDocument();
        return std::move(result_);
    }

private:
    static bool is_reference(const QXmlStreamAttribute& attribute) {
        return attribute.name() == u"href";
    }

    // An image element stays when it holds a raster picture in a data address that fits.
    bool admit_image(const QXmlStreamAttributes& attributes) {
        for (const QXmlStreamAttribute& attribute : attributes) {
            if (!is_reference(attribute))
                continue;
            const QStringView href = attribute.value().trimmed();
            const std::optional<QSize> size = data_picture_size(href);
            const qint64 bytes = size ? decoded_bytes(*size) : 0;
            if (!size || result_.picture_bytes + bytes > max_picture_bytes_) {
                result_.left_out << shortened(href.toString());
                return false;
            }
            result_.picture_bytes += bytes;
        }
        return true;
    }

    void write_start(const QXmlStreamReader& reader, QXmlStreamWriter& writer) {
        const bool image = reader.name() == u"image";
        const bool link = reader.name() == u"a"; // the renderer follows no link: left silently
        writer.writeStartElement(reader.qualifiedName().toString());
        for (const QXmlStreamNamespaceDeclaration& space : reader.namespaceDeclarations())
            writer.writeAttribute(space.prefix().isEmpty()
                                      ? QStringLiteral("xmlns")
                                      : QStringLiteral("xmlns:") + space.prefix().toString(),
                                  space.namespaceUri().toString());
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            if (is_reference(attribute) && !image && !attribute.value().startsWith(u'#')) {
                if (!link)
                    result_.left_out << shortened(attribute.value().toString());
                continue;
            }
            writer.writeAttribute(attribute.qualifiedName().toString(),
                                  attribute.value().toString());
        }
    }

    qint64 max_picture_bytes_;
    SelfContainedSvg result_;
};

} // namespace

std::optional<SelfContainedSvg> self_contained_svg(const QByteArray& bytes,
                                                   qint64 max_picture_bytes) {
    if (!looks_like_xml(bytes))
        return std::nullopt;
    return SvgRewriter(max_picture_bytes).rewrite(bytes);
}

PagePictures::Entry& PagePictures::admit(const QByteArray& bytes) {
    const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    const auto found = known_.find(key);
    if (found != known_.end())
        return *found;
    Entry entry;
    const qint64 left = budget_ - spent_;
    if (const std::optional<SelfContainedSvg> svg = self_contained_svg(bytes, left)) {
        // Parsing decodes the SVG's own pictures, which the rewrite kept within the budget.
        const QSvgRenderer renderer(svg->svg);
        const QSize size = renderer.defaultSize();
        entry.judgement.left_out = svg->left_out;
        if (renderer.isValid() && !size.isEmpty()) {
            entry.charged = decoded_bytes(size) + svg->picture_bytes;
            entry.svg = svg->svg;
        }
    } else if (const std::optional<RasterHeader> header = raster_header(bytes)) {
        if (header->size.isValid()) {
            entry.charged = decoded_bytes(header->size);
        } else { // a format that tells its size only by decoding (within Qt's own limit)
            entry.image = decode_raster(bytes);
            entry.decoded = true;
            entry.charged = entry.image.sizeInBytes();
        }
    }
    if (entry.charged <= 0) {
        entry.judgement.verdict = PictureVerdict::not_a_picture;
        entry.image = QImage();
    } else if (entry.charged > left) {
        entry.judgement.verdict = PictureVerdict::past_budget;
        entry.image = QImage();
        entry.svg.clear();
    } else {
        entry.judgement.verdict = PictureVerdict::shown;
        spent_ += entry.charged;
    }
    return *known_.insert(key, std::move(entry));
}

PictureJudgement PagePictures::judge(const QByteArray& bytes) {
    return admit(bytes).judgement;
}

PictureJudgement PagePictures::judge_decoded(const QByteArray& bytes) {
    decode(bytes);
    Entry& entry = admit(bytes); // as decoded
    entry.image = QImage();
    return entry.judgement;
}

QImage PagePictures::decode(const QByteArray& bytes) {
    Entry& entry = admit(bytes);
    if (entry.judgement.verdict != PictureVerdict::shown || entry.decoded)
        return entry.image;
    entry.image = entry.svg.isEmpty() ? decode_raster(bytes) : render_svg(entry.svg);
    entry.decoded = true;
    entry.svg.clear();
    // The picture as decoded takes the place of what its header promised.
    spent_ -= entry.charged;
    entry.charged = entry.image.sizeInBytes();
    if (entry.image.isNull() || spent_ + entry.charged > budget_) {
        entry.judgement.verdict =
            entry.image.isNull() ? PictureVerdict::not_a_picture : PictureVerdict::past_budget;
        entry.image = QImage();
        entry.charged = 0;
    }
    spent_ += entry.charged;
    return entry.image;
}

bool is_data_address(const QUrl& address) {
    return address.scheme().compare(u"data", Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> data_address_content(const QUrl& address) {
    if (!is_data_address(address))
        return std::nullopt;
    const QByteArray text = QByteArray::fromPercentEncoding(
        address.toString(QUrl::FullyEncoded | QUrl::RemoveScheme).toLatin1());
    const qsizetype comma = text.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QByteArray payload = text.sliced(comma + 1);
    if (text.first(comma).trimmed().toLower().endsWith(";base64"))
        return QByteArray::fromBase64(payload);
    return payload;
}

} // namespace quillon
