#include "platform/x11_picture_put.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <limits>

namespace brisolo {

namespace {
xcb_connection_t* Conn(void* conn) { return static_cast<xcb_connection_t*>(conn); }
}  // namespace

std::shared_ptr<X11PicturePut> X11PicturePut::ForWindow(QWindow& window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return nullptr;
    xcb_connection_t* conn = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(conn, xcb_get_geometry(conn, id), nullptr);
    if (!geometry) return nullptr;
    const int depth = geometry->depth;
    std::free(geometry);
    xcb_shm_query_version_reply_t* shm =
        xcb_shm_query_version_reply(conn, xcb_shm_query_version(conn), nullptr);
    if (!shm) return nullptr;
    std::free(shm);
    // 24-bit windows take 32-bit pixels laid out as the show's pictures are.
    if (depth != 24) return nullptr;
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
        xcb_shm_detach(Conn(conn_), s.id);
        shmdt(s.memory);
    }
    xcb_free_gc(Conn(conn_), gc_);
    if (pending_) xcb_discard_reply(Conn(conn_), fence_);
    xcb_flush(Conn(conn_));
}

unsigned char* X11PicturePut::Allocate(size_t bytes) {
    const int shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId < 0) return nullptr;
    void* memory = shmat(shmId, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(shmId, IPC_RMID, nullptr);
        return nullptr;
    }
    const uint32_t id = xcb_generate_id(Conn(conn_));
    xcb_generic_error_t* error = xcb_request_check(
        Conn(conn_), xcb_shm_attach_checked(Conn(conn_), id, static_cast<uint32_t>(shmId), 0));
    // Once both sides hold it, the segment goes away with the last of them.
    shmctl(shmId, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(memory);
        return nullptr;
    }
    auto* data = static_cast<unsigned char*>(memory);
    std::lock_guard lock(mutex_);
    segments_.push_back({data, bytes, id});
    return data;
}

void X11PicturePut::Free(unsigned char* data, size_t) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(segments_.begin(), segments_.end(),
                           [data](const Segment& s) { return s.memory == data; });
    if (it == segments_.end()) return;
    // The server detaches after the puts before it; our mapping does not hold its copy up.
    xcb_shm_detach(Conn(conn_), it->id);
    xcb_flush(Conn(conn_));
    shmdt(it->memory);
    segments_.erase(it);
}

void X11PicturePut::WaitForServer() {
    std::lock_guard lock(mutex_);
    if (!pending_) return;
    std::free(
        xcb_get_input_focus_reply(Conn(conn_), xcb_get_input_focus_cookie_t{fence_}, nullptr));
    pending_ = false;
}

const X11PicturePut::Segment* X11PicturePut::Find(const unsigned char* data) const {
    for (const Segment& s : segments_)
        if (s.memory == data) return &s;
    return nullptr;
}

bool X11PicturePut::Owns(const unsigned char* data) const {
    std::lock_guard lock(mutex_);
    return Find(data) != nullptr;
}

bool X11PicturePut::Put(const unsigned char* pixels, const QSize& size, const QRect& part,
                        QPoint corner) {
    std::lock_guard lock(mutex_);
    const Segment* segment = Find(pixels);
    constexpr int kMost = std::numeric_limits<int16_t>::max();
    if (!segment || size.width() > kMost || size.height() > kMost ||
        size_t(size.width()) * size.height() * 4 > segment->bytes)
        return false;
    const QRect shown = part & QRect(QPoint(0, 0), size);
    const QRect to = shown.translated(corner);
    if (shown.isEmpty()) return true;
    if (to.left() < -kMost || to.right() > kMost || to.top() < -kMost || to.bottom() > kMost)
        return false;
    xcb_connection_t* conn = Conn(conn_);
    xcb_shm_put_image(conn, window_, gc_, static_cast<uint16_t>(size.width()),
                      static_cast<uint16_t>(size.height()), static_cast<uint16_t>(shown.x()),
                      static_cast<uint16_t>(shown.y()), static_cast<uint16_t>(shown.width()),
                      static_cast<uint16_t>(shown.height()), static_cast<int16_t>(to.x()),
                      static_cast<int16_t>(to.y()), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment->id,
                      0);
    if (pending_) xcb_discard_reply(conn, fence_);
    fence_ = xcb_get_input_focus(conn).sequence;
    pending_ = true;
    xcb_flush(conn);
    return true;
}

}  // namespace brisolo
