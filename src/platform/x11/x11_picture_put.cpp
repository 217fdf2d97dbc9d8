#include "platform/x11/x11_picture_put.h"

#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/x11/x11_shm_window.h"

namespace brisolo {

namespace {
xcb_connection_t* Conn(void* conn) { return static_cast<xcb_connection_t*>(conn); }

// Every attached segment of every picture put, for the presenters that put from them.
struct Attached {
    const unsigned char* memory;
    size_t bytes;
    uint32_t id;
};
std::mutex attachedMutex;
std::vector<Attached> attached;

void NoteAttached(const unsigned char* memory, size_t bytes, uint32_t id) {
    std::lock_guard lock(attachedMutex);
    attached.push_back({memory, bytes, id});
}

void NoteDetached(const unsigned char* memory) {
    std::lock_guard lock(attachedMutex);
    std::erase_if(attached, [memory](const Attached& a) { return a.memory == memory; });
}
}  // namespace

std::optional<X11PictureSegment> X11SegmentHolding(const unsigned char* first, size_t bytes) {
    std::lock_guard lock(attachedMutex);
    for (const Attached& a : attached)
        if (first >= a.memory && bytes <= a.bytes &&
            static_cast<size_t>(first - a.memory) <= a.bytes - bytes)
            return X11PictureSegment{a.id, static_cast<size_t>(first - a.memory)};
    return std::nullopt;
}

std::shared_ptr<X11PicturePut> X11PicturePut::ForWindow(QWindow& window) {
    const std::optional<X11ShmWindow> target = ProbeShmWindow(window);
    if (!target) return nullptr;
    xcb_connection_t* conn = target->conn;
    const xcb_window_t id = target->id;
    std::shared_ptr<X11PicturePut> put(new X11PicturePut);
    put->conn_ = conn;
    put->window_ = id;
    put->gc_ = xcb_generate_id(conn);
    const uint32_t noExposures = 0;
    xcb_create_gc(conn, put->gc_, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return put;
}

X11PicturePut::~X11PicturePut() {
    // Buffers outlive this object only in the pool's hands, which frees them through it.
    for (const Segment& s : segments_) {
        NoteDetached(s.memory);
        xcb_shm_detach(Conn(conn_), s.id);
        shmdt(s.memory);
    }
    xcb_free_gc(Conn(conn_), gc_);
    xcb_flush(Conn(conn_));
}

unsigned char* X11PicturePut::Allocate(size_t bytes) {
    const std::optional<X11ShmSegment> segment = AttachShmSegment(Conn(conn_), bytes);
    if (!segment) return nullptr;
    std::lock_guard lock(mutex_);
    segments_.push_back({segment->memory, bytes, segment->id});
    NoteAttached(segment->memory, bytes, segment->id);
    return segment->memory;
}

void X11PicturePut::Free(unsigned char* data, size_t) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(segments_.begin(), segments_.end(),
                           [data](const Segment& s) { return s.memory == data; });
    if (it == segments_.end()) return;
    NoteDetached(it->memory);
    // The server detaches after the puts before it; our mapping does not hold its copy up.
    xcb_shm_detach(Conn(conn_), it->id);
    xcb_flush(Conn(conn_));
    shmdt(it->memory);
    segments_.erase(it);
}

void X11PicturePut::WaitForServer() {
    std::lock_guard lock(mutex_);
    if (!unread_) return;
    // One round trip: the server answers after it has done every request before it.
    xcb_connection_t* conn = Conn(conn_);
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    unread_ = false;
}

const X11PicturePut::Segment* X11PicturePut::Find(const unsigned char* data) const {
    for (const Segment& s : segments_)
        if (s.memory == data) return &s;
    return nullptr;
}

bool X11PicturePut::Put(const unsigned char* pixels, const QSize& size, size_t bytesPerLine,
                        const QRect& part, QPoint corner) {
    std::lock_guard lock(mutex_);
    const Segment* segment = Find(pixels);
    constexpr int kMost = std::numeric_limits<int16_t>::max();
    // The server takes the rows' length as the image's width, in 16 bits.
    const size_t rowPixels = bytesPerLine / 4;
    if (!segment || size.width() > kMost || size.height() > kMost || bytesPerLine % 4 != 0 ||
        rowPixels < size_t(size.width()) || rowPixels > std::numeric_limits<uint16_t>::max() ||
        bytesPerLine * size_t(size.height()) > segment->bytes)
        return false;
    const QRect shown = part & QRect(QPoint(0, 0), size);
    const QRect to = shown.translated(corner);
    if (shown.isEmpty()) return true;
    if (to.left() < -kMost || to.right() > kMost || to.top() < -kMost || to.bottom() > kMost)
        return false;
    xcb_connection_t* conn = Conn(conn_);
    xcb_shm_put_image(conn, window_, gc_, static_cast<uint16_t>(rowPixels),
                      static_cast<uint16_t>(size.height()), static_cast<uint16_t>(shown.x()),
                      static_cast<uint16_t>(shown.y()), static_cast<uint16_t>(shown.width()),
                      static_cast<uint16_t>(shown.height()), static_cast<int16_t>(to.x()),
                      static_cast<int16_t>(to.y()), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment->id,
                      0);
    unread_ = true;
    xcb_flush(conn);
    return true;
}

}  // namespace brisolo
