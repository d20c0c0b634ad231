/*
 * Creates QCursor objects on first request and hands out their addresses as HCURSOR handles.
 * Standard shapes and resource pictures share one cache that owns the cursors, and ApplyCursor
 * turns a handle back into the QCursor it points to. Wait cursors bypass the cache and use Qt's
 * stack of application-wide override cursors.
 */
#include "platform/mfc/Cursors.h"

#include "platform/mfc/Resources.h"

#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <QWidget>

#include <map>
#include <memory>

namespace {

// Each cursor sits behind its own unique_ptr and no entry is removed here, so handles keep their
// address as the map grows.
std::map<UINT, std::unique_ptr<QCursor>>& Cache()
{
    static std::map<UINT, std::unique_ptr<QCursor>> cursors;
    return cursors;
}

HCURSOR Handle(QCursor* cursor)
{
    return reinterpret_cast<HCURSOR>(cursor);
}

// Resource cursors live above the standard ids in the cache.
constexpr UINT ResourceKey = 0x10000;

} // namespace

HCURSOR LoadStandardCursor(UINT id)
{
    auto& cache = Cache();
    if (auto it = cache.find(id); it != cache.end())
        return Handle(it->second.get());
    // An id without a case below gets the arrow, which is then cached under that id.
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (id) {
    case IDC_IBEAM: shape = Qt::IBeamCursor; break;
    case IDC_WAIT: shape = Qt::WaitCursor; break;
    case IDC_CROSS: shape = Qt::CrossCursor; break;
    case IDC_SIZEALL: shape = Qt::SizeAllCursor; break;
    case IDC_NO: shape = Qt::ForbiddenCursor; break;
    case IDC_HAND: shape = Qt::PointingHandCursor; break;
    default: break;
    }
    auto& slot = cache[id];
    slot = std::make_unique<QCursor>(shape);
    return Handle(slot.get());
}

HCURSOR LoadCursorResource(UINT id)
{
    auto& cache = Cache();
    // The offset keeps the two id ranges apart: resource 5 is stored under 0x10005, while the
    // standard ids lie below 0x10000.
    if (auto it = cache.find(ResourceKey + id); it != cache.end())
        return Handle(it->second.get());
    const DataResource* data = FindDataResource("CURSOR", id);
    // Failures are not cached, so a later call looks the resource up again.
    if (!data)
        return nullptr;
    QPixmap picture;
    if (!picture.loadFromData(data->bytes.data(), static_cast<uint>(data->bytes.size())))
        return nullptr;
    auto& slot = cache[ResourceKey + id];
    slot = std::make_unique<QCursor>(picture, data->hotspotX, data->hotspotY);
    return Handle(slot.get());
}

void ApplyCursor(HCURSOR cursor)
{
    // widgetAt finds only this application's widgets; when there is none under the pointer, the
    // widget that has grabbed the mouse takes the cursor.
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (!under)
        under = QWidget::mouseGrabber();
    if (!under)
        return;
    // A null handle hides the pointer over that widget. Any other handle must come from the
    // loaders above, because it is cast back unchecked.
    if (cursor)
        under->setCursor(*reinterpret_cast<QCursor*>(cursor));
    else
        under->setCursor(Qt::BlankCursor);
}

void BeginWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void EndWaitCursor()
{
    // Each call pops one override, so nested begin and end pairs balance. The stack is shared with
    // ShowCursor's blank cursor, so the pairs have to nest.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
