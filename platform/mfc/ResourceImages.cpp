/*
 * Turns the bytes of an image resource into Qt pictures. ResourcePixmap looks the resource up and
 * passes its bytes to DecodeResourceImage, which renders an SVG drawing at the asked scale and
 * leaves every other format to QImage.
 */
#include "platform/mfc/ResourceImages.h"

#include "platform/mfc/Resources.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

namespace {

bool IsSvg(std::span<const unsigned char> bytes)
{
    // The tag has to lie within the first 256 bytes, so a large bitmap is not searched to its end.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 256));
    return text.find("<svg") != std::string_view::npos;
}

QImage RenderSvg(std::span<const unsigned char> bytes, qreal scale)
{
    QSvgRenderer renderer(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    // A drawing of 16 by 15 at scale 2 becomes an image of 32 by 30 pixels.
    const QSize size = renderer.defaultSize() * scale;
    if (!renderer.isValid() || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, which would show wherever the drawing paints nothing.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace

QImage DecodeResourceImage(std::span<const unsigned char> bytes, qreal scale)
{
    if (IsSvg(bytes))
        return RenderSvg(bytes, scale);
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
}

QPixmap ResourcePixmap(std::string_view type, UINT id, qreal devicePixelRatio)
{
    const DataResource* data = FindDataResource(type, id);
    return data ? QPixmap::fromImage(DecodeResourceImage(data->bytes, devicePixelRatio)) : QPixmap();
}
