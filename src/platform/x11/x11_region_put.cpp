#include "platform/x11/x11_region_put.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "base/pixel_rows.h"
#include "platform/x11/x11_shm_window.h"

namespace brisolo {

struct X11RegionPut::State {
    // A connection of the put's own where one can be had: a reply on Qt's connection is read
    // by Qt's event thread, which then wakes the waiting one, and a reveal without waits pays
    // those two wake-ups at every step. Requests on two connections have no order with each
    // other, so each side waits for the other's at the points where their drawing meets.
    xcb_connection_t* conn = nullptr;
    xcb_connection_t* qt = nullptr;
    bool own = false;
    // Qt's connection may hold drawing on the window that this one must not overtake.
    bool qtAhead = true;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    xcb_gcontext_t copyGc = 0;  // unclipped, for the moves
    xcb_gcontext_t fillGc = 0;
    uint32_t fillPixel = 0;
    bool unsent = false;  // moves waiting in the connection's buffer
    xcb_shm_seg_t segment = 0;
    uint8_t* memory = nullptr;
    int width = 0;
    int height = 0;
    // The image's rows lie this far apart, past the window's width: a reveal drawing on a
    // canvas in the image draws down columns.
    size_t stride = 0;
    // The round trip after the last put: once it returns, the server has read the image.
    bool pending = false;
    xcb_get_input_focus_cookie_t fence{};
    std::vector<xcb_rectangle_t> clip;
    int64_t pixelsPut = 0;

    void WaitForServer() {
        if (!pending) return;
        std::free(xcb_get_input_focus_reply(conn, fence, nullptr));
        pending = false;
    }

    // A round trip after every request sent so far.
    void Fence() {
        WaitForServer();
        fence = xcb_get_input_focus(conn);
        pending = true;
    }

    // Before a request that draws: Qt's drawing, sent earlier, has been done.
    void FollowQt() {
        if (!qtAhead) return;
        qtAhead = false;
        if (own) std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    }

    // Nobody reads this connection's events: the errors a window that went away brings
    // would pile up in it.
    void DropEvents() {
        if (!own) return;
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(conn)) std::free(event);
    }

    ~State() {
        WaitForServer();
        if (own) {
            // The server frees the segment's attachment and the contexts with the connection.
            xcb_disconnect(conn);
        } else {
            if (segment) xcb_shm_detach(conn, segment);
            if (gc) xcb_free_gc(conn, gc);
            if (copyGc) xcb_free_gc(conn, copyGc);
            if (fillGc) xcb_free_gc(conn, fillGc);
            if (conn) xcb_flush(conn);
        }
        if (memory) shmdt(memory);
    }
};

namespace {

// A connection of our own to the server Qt shows `window` on, or none: the window must be
// there at the size Qt's connection reported, and the server must take shared memory.
xcb_connection_t* OwnConnection(uint32_t window, int width, int height) {
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        return nullptr;
    }
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(conn, xcb_get_geometry(conn, window), nullptr);
    const bool same = geometry && geometry->width == width && geometry->height == height;
    std::free(geometry);
    if (!same || !ServerHasShm(conn)) {
        xcb_disconnect(conn);
        return nullptr;
    }
    return conn;
}

}  // namespace

X11RegionPut::X11RegionPut(std::unique_ptr<State> state) : state_(std::move(state)) {}
X11RegionPut::~X11RegionPut() = default;

std::unique_ptr<X11RegionPut> X11RegionPut::ForWindow(QWindow& window) {
    const std::optional<X11ShmWindow> target = ProbeShmWindow(window);
    if (!target || target->width <= 0 || target->height <= 0) return nullptr;
    const xcb_window_t id = target->id;
    const int width = target->width, height = target->height;

    auto state = std::make_unique<State>();
    state->qt = target->conn;
    state->conn = OwnConnection(id, width, height);
    state->own = state->conn != nullptr;
    if (!state->own) state->conn = target->conn;
    xcb_connection_t* conn = state->conn;
    state->window = id;
    state->width = width;
    state->height = height;
    state->stride = RowBytesFor(width);
    const size_t bytes = state->stride * static_cast<size_t>(height);
    const std::optional<X11ShmSegment> segment = AttachShmSegment(conn, bytes);
    if (!segment) return nullptr;
    state->memory = segment->memory;
    state->segment = segment->id;
    state->gc = xcb_generate_id(conn);
    const uint32_t noExposures = 0;
    xcb_create_gc(conn, state->gc, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return std::unique_ptr<X11RegionPut>(new X11RegionPut(std::move(state)));
}

int64_t X11RegionPut::pixelsPut() const { return state_->pixelsPut; }

QImage X11RegionPut::ImageAt(const QRect& area) {
    const State& s = *state_;
    if (area.isEmpty() || !QRect(0, 0, s.width, s.height).contains(area)) return QImage();
    const auto stride = static_cast<qsizetype>(s.stride);
    return QImage(s.memory + area.y() * stride + area.x() * 4, area.width(), area.height(), stride,
                  QImage::Format_RGB32);
}

QImage X11RegionPut::Image() { return ImageAt(QRect(0, 0, state_->width, state_->height)); }

void X11RegionPut::WaitUntilRead() { state_->WaitForServer(); }

void X11RegionPut::YieldToQt() {
    State& s = *state_;
    if (s.own && s.unsent) {
        // Moves not yet followed by a put.
        s.Fence();
        s.unsent = false;
        xcb_flush(s.conn);
    }
    s.WaitForServer();
    s.DropEvents();
    s.qtAhead = true;
}

bool X11RegionPut::Move(const QRect& to, QPoint delta, QPoint offset) {
    State& s = *state_;
    const QRect window(0, 0, s.width, s.height);
    const QRect target = to.translated(offset);
    if (!window.contains(target) || !window.contains(target.translated(-delta))) return false;
    if (target.isEmpty()) return true;
    if (!s.copyGc) {
        s.copyGc = xcb_generate_id(s.conn);
        // The caller moves only on a window that nothing covers: no part is left to redraw.
        const uint32_t noExposures = 0;
        xcb_create_gc(s.conn, s.copyGc, s.window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }
    s.FollowQt();
    const QRect source = target.translated(-delta);
    const auto copy = [&](xcb_drawable_t from, QPoint at, xcb_drawable_t to, QPoint place) {
        xcb_copy_area(s.conn, from, to, s.copyGc, static_cast<int16_t>(at.x()),
                      static_cast<int16_t>(at.y()), static_cast<int16_t>(place.x()),
                      static_cast<int16_t>(place.y()), static_cast<uint16_t>(target.width()),
                      static_cast<uint16_t>(target.height()));
    };
    copy(s.window, source.topLeft(), s.window, target.topLeft());
    s.unsent = true;
    return true;
}

bool X11RegionPut::Fill(const QRegion& region, uint32_t pixel) {
    State& s = *state_;
    if (!QRect(0, 0, s.width, s.height).contains(region.boundingRect())) return false;
    if (region.isEmpty()) return true;
    if (!s.fillGc) {
        s.fillGc = xcb_generate_id(s.conn);
        const uint32_t values[] = {pixel, 0};
        xcb_create_gc(s.conn, s.fillGc, s.window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES,
                      values);
        s.fillPixel = pixel;
    } else if (pixel != s.fillPixel) {
        xcb_change_gc(s.conn, s.fillGc, XCB_GC_FOREGROUND, &pixel);
        s.fillPixel = pixel;
    }
    s.FollowQt();
    s.clip.clear();
    for (const QRect& r : region)
        s.clip.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                          static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    xcb_poly_fill_rectangle(s.conn, s.window, s.fillGc, static_cast<uint32_t>(s.clip.size()),
                            s.clip.data());
    // Waited for like a move, before the next put or Qt's drawing.
    s.unsent = true;
    xcb_flush(s.conn);
    return true;
}

bool X11RegionPut::Put(const QImage& pixels, const QRegion& region, QPoint offset) {
    State& s = *state_;
    const QRect bounds = region.boundingRect().translated(offset);
    if (!QRect(0, 0, s.width, s.height).contains(bounds)) return false;
    if (bounds.isEmpty()) {
        // Only moves: they are waited for like a put's image.
        if (s.unsent && s.own) s.Fence();
        if (s.unsent) xcb_flush(s.conn);
        s.unsent = false;
        return true;
    }
    s.WaitForServer();
    s.DropEvents();
    s.FollowQt();
    const size_t stride = s.stride;
    // A picture that lies in the shared image is there already, wherever it lies: the server
    // reads it from its own place.
    const uchar* first = pixels.constBits();
    const uchar* end = s.memory + stride * static_cast<size_t>(s.height);
    if (first >= s.memory && first < end && static_cast<size_t>(pixels.bytesPerLine()) == stride) {
        const auto at = static_cast<size_t>(first - s.memory);
        const QPoint origin(static_cast<int>(at % stride / 4), static_cast<int>(at / stride));
        if (!QRect(0, 0, s.width, s.height).contains(region.boundingRect().translated(origin)))
            return false;
        Send(region, offset, s.segment, 0, stride / 4, s.height, origin);
        return true;
    }
    for (const QRect& r : region) {
        const QRect to = r.translated(offset);
        const size_t rowBytes = static_cast<size_t>(r.width()) * 4;
        for (int y = 0; y < r.height(); ++y)
            std::memcpy(s.memory + static_cast<size_t>(to.y() + y) * stride + to.x() * 4,
                        pixels.constScanLine(r.y() + y) + r.x() * 4, rowBytes);
    }
    Send(region, offset, s.segment, 0, stride / 4, s.height, offset);
    return true;
}

bool X11RegionPut::PutFrom(const QImage& pixels, uint32_t segment, size_t byteOffset,
                           const QRegion& region, QPoint offset) {
    State& s = *state_;
    const QRect bounds = region.boundingRect().translated(offset);
    const size_t rowPixels = static_cast<size_t>(pixels.bytesPerLine()) / 4;
    if (!QRect(0, 0, s.width, s.height).contains(bounds) || pixels.depth() != 32 ||
        pixels.bytesPerLine() % 4 != 0 || rowPixels > std::numeric_limits<uint16_t>::max() ||
        pixels.height() > std::numeric_limits<uint16_t>::max() ||
        !pixels.rect().contains(region.boundingRect()))
        return false;
    if (bounds.isEmpty()) return Put(pixels, region, offset);
    s.WaitForServer();
    s.DropEvents();
    s.FollowQt();
    Send(region, offset, segment, byteOffset, rowPixels, pixels.height(), QPoint(0, 0));
    s.WaitForServer();
    return true;
}

void X11RegionPut::Send(const QRegion& region, QPoint offset, uint32_t segment, size_t byteOffset,
                        size_t rowPixels, int rows, QPoint origin) {
    State& s = *state_;
    const QRect bounds = region.boundingRect();
    const QRect to = bounds.translated(offset);
    const QRect from = bounds.translated(origin);
    s.clip.clear();
    for (const QRect& r : region) {
        const QRect placed = r.translated(offset);
        s.pixelsPut += int64_t{r.width()} * r.height();
        s.clip.push_back({static_cast<int16_t>(placed.x()), static_cast<int16_t>(placed.y()),
                          static_cast<uint16_t>(placed.width()),
                          static_cast<uint16_t>(placed.height())});
    }
    // QRegion holds its rectangles in bands from the top, left to right within each.
    xcb_set_clip_rectangles(s.conn, XCB_CLIP_ORDERING_YX_BANDED, s.gc, 0, 0,
                            static_cast<uint32_t>(s.clip.size()), s.clip.data());
    xcb_shm_put_image(s.conn, s.window, s.gc, static_cast<uint16_t>(rowPixels),
                      static_cast<uint16_t>(rows), static_cast<uint16_t>(from.x()),
                      static_cast<uint16_t>(from.y()), static_cast<uint16_t>(to.width()),
                      static_cast<uint16_t>(to.height()), static_cast<int16_t>(to.x()),
                      static_cast<int16_t>(to.y()), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment,
                      static_cast<uint32_t>(byteOffset));
    s.Fence();
    s.unsent = false;
    xcb_flush(s.conn);
}

std::unique_ptr<X11Visibility> X11Visibility::Watch(QWindow& window) {
    xcb_connection_t* conn = QtConnection();
    if (!conn) return nullptr;
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, id), nullptr);
    if (!attributes) return nullptr;
    // The event mask is the connection's own, shared with Qt: the reports are added to it.
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(attributes);
    auto watch = std::unique_ptr<X11Visibility>(new X11Visibility(id));
    QCoreApplication::instance()->installNativeEventFilter(watch.get());
    xcb_change_window_attributes(conn, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(conn);
    return watch;
}

X11Visibility::~X11Visibility() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11Visibility::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) return false;
    const auto* notify = static_cast<const xcb_visibility_notify_event_t*>(message);
    if (notify->window == window_) uncovered_ = notify->state == XCB_VISIBILITY_UNOBSCURED;
    return false;
}

}  // namespace brisolo
