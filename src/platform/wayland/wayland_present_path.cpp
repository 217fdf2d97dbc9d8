#include "platform/wayland/wayland_present_path.h"

#include <poll.h>
#include <qpa/qplatformnativeinterface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWindow>
#include <chrono>
#include <cstring>
#include <functional>

#include "platform/logging.h"
#include "platform/wayland/wayland_client.h"

namespace brisolo {

namespace {

// A compositor that sends no frame callback (for a surface it does not show) holds up nothing
// for long: after this the next frame goes anyway, as Qt does for its own surfaces.
constexpr int64_t kFrameWaitUs = 100'000;
// How long a frame that must go out waits for the compositor to let go of a buffer.
constexpr int kBufferWaitMs = 100;
// Regions of fewer rectangles than this are united as they come; a buffer keeps at most
// this many apart.
constexpr int kUniteBelow = 64;
constexpr size_t kMostStaleRegions = 8;
// Each damage rectangle is a request on Qt's connection, which a dissolve's thousand blocks
// would overrun: a frame of more goes as the one rectangle around them.
constexpr int kMostDamageRects = 16;

int64_t SteadyUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Qt's connection to the compositor, with a queue of our own for the events of what we make
// on it, so that Qt's queue is never read or dispatched here; and the globals we need, bound
// once for the run. It is never torn down: Qt closes the connection at exit.
struct Connection {
    const WaylandCalls* wl = nullptr;
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;

    WaylandRequests requests() const { return WaylandRequests(*wl); }

    // Reads what the compositor sent, waiting up to `timeoutMs`, and runs our queue's handlers.
    // Another thread (Qt's) may be reading the same connection: the prepare/read protocol
    // lets each have the events of its own queue.
    void ReadEvents(int timeoutMs) const {
        // Events Qt's reader queued for us already are news enough: no wait then.
        bool any = false;
        while (wl->wl_display_prepare_read_queue(display, queue) != 0)
            any |= wl->wl_display_dispatch_queue_pending(display, queue) > 0;
        if (any) timeoutMs = 0;
        wl->wl_display_flush(display);
        pollfd p{wl->wl_display_get_fd(display), POLLIN, 0};
        if (poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN))
            wl->wl_display_read_events(display);
        else
            wl->wl_display_cancel_read(display);
        wl->wl_display_dispatch_queue_pending(display, queue);
    }
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    auto& c = *static_cast<Connection*>(data);
    const WaylandRequests rq = c.requests();
    const std::string_view what(interface);
    // Version 4 of the compositor's surfaces takes damage in buffer pixels.
    if (what == "wl_compositor" && version >= 4 && !c.compositor)
        c.compositor =
            static_cast<wl_compositor*>(rq.Bind(registry, name, c.wl->wl_compositor_interface, 4));
    else if (what == "wl_subcompositor" && !c.subcompositor)
        c.subcompositor = static_cast<wl_subcompositor*>(
            rq.Bind(registry, name, c.wl->wl_subcompositor_interface, 1));
    else if (what == "wl_shm" && !c.shm)
        c.shm = static_cast<wl_shm*>(rq.Bind(registry, name, c.wl->wl_shm_interface, 1));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

QPlatformNativeInterface* QtNative() {
    if (!QGuiApplication::platformName().startsWith("wayland")) return nullptr;
    return QGuiApplication::platformNativeInterface();
}

// Null where the program is not on Wayland or the compositor lacks what the path needs.
const Connection* TheConnection() {
    static const Connection* const connection = []() -> const Connection* {
        QPlatformNativeInterface* native = QtNative();
        if (!native) return nullptr;
        auto* display =
            static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
        const WaylandCalls* wl = display ? WaylandClient() : nullptr;
        if (!wl) return nullptr;
        auto* c = new Connection{wl, display};
        c->queue = wl->wl_display_create_queue(display);
        auto* wrapper = static_cast<wl_display*>(wl->wl_proxy_create_wrapper(display));
        wl->wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), c->queue);
        c->registry = c->requests().GetRegistry(wrapper);
        wl->wl_proxy_wrapper_destroy(wrapper);
        wl->wl_proxy_add_listener(reinterpret_cast<wl_proxy*>(c->registry),
                                  reinterpret_cast<void (**)(void)>(
                                      const_cast<wl_registry_listener*>(&kRegistryListener)),
                                  c);
        wl->wl_display_roundtrip_queue(display, c->queue);
        if (c->compositor && c->subcompositor && c->shm) return c;
        qCDebug(lcShow) << "the compositor lacks" << (!c->compositor ? "wl_compositor 4" : "")
                        << (!c->subcompositor ? "wl_subcompositor" : "")
                        << (!c->shm ? "wl_shm" : "");
        const void* bound[] = {c->compositor, c->subcompositor, c->shm, c->registry};
        for (const void* proxy : bound)
            if (proxy) wl->wl_proxy_destroy(static_cast<wl_proxy*>(const_cast<void*>(proxy)));
        wl->wl_event_queue_destroy(c->queue);
        delete c;
        return nullptr;
    }();
    return connection;
}

// Tells when Qt's window loses its surface: hidden, Qt destroys it at once.
class SurfaceWatch final : public QObject {
  public:
    explicit SurfaceWatch(std::function<void()> gone) : gone_(std::move(gone)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide ||
            (event->type() == QEvent::PlatformSurface &&
             static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                 QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed))
            gone_();
        return false;
    }

  private:
    std::function<void()> gone_;
};

class WaylandPresentPath final : public PresentPath {
  public:
    WaylandPresentPath(QWindow& window, const Connection& c)
        : window_(window), c_(c), rq_(c.requests()), watch_([this] { DropSurface(); }) {
        window_.installEventFilter(&watch_);
    }
    ~WaylandPresentPath() override {
        if (watched_) watched_->removeEventFilter(&watch_);
        DropSurface();
        c_.wl->wl_display_flush(c_.display);
    }

    const char* Name() const override {
        return "Wayland: a subsurface of its own, two shared-memory buffers, only the damage "
               "committed, paced by the compositor's frame callbacks";
    }

    bool Put(const BoxPixels& box, const QRegion& region, QPoint offset,
             const std::vector<PictureMove>& moves) override {
        const double ratio = window_.devicePixelRatio();
        const int k = static_cast<int>(ratio);
        const QImage& canvas = box.canvas;
        if (ratio != k || k < 1 || k > 4 || canvas.depth() != 32 || box.inner.isEmpty() ||
            box.inner.topLeft() != QPoint(0, 0) || !canvas.rect().contains(box.inner) ||
            !box.inner.contains(region.boundingRect()))
            return false;
        // The surface covers what of the box lies on the window: a picture larger than the
        // screen would otherwise take buffers of its whole size.
        const QRect area = QRect(offset, box.inner.size()) & QRect(QPoint(), window_.size());
        if (area.isEmpty()) return false;
        const QRect seen = area.translated(-offset);  // the same, in box coordinates
        // Shown elsewhere: Qt's store catches up and the surface comes back at the new place.
        if (shown_ && (area != area_ || seen != seen_ || k != scale_)) return false;
        const bool mapping = !shown_;
        std::unique_ptr<Pair> retired;
        if (mapping && !Prepare(area, seen, k, retired)) return false;
        Buffer* target = FreeBuffer(kBufferWaitMs);
        if (!target) return false;

        const QRegion changed = (region + MoveTargets(moves)) & seen;
        for (Buffer& b : pair_->buffers) b.Stale(changed);
        Write(*target, canvas);
        rq_.Attach(surface_, target->buffer);
        target->busy = true;
        const auto damage = [&](const QRect& r) {
            rq_.DamageBuffer(surface_, (r.x() - seen.x()) * k, (r.y() - seen.y()) * k,
                             r.width() * k, r.height() * k);
        };
        if (mapping || changed.rectCount() > kMostDamageRects)
            damage(mapping ? seen : changed.boundingRect());
        else
            for (const QRect& r : changed) damage(r);
        RequestFrame();
        rq_.Commit(surface_);
        if (mapping) {
            // The new place and the first buffer come with the parent's state, at once.
            rq_.Commit(parent_);
            rq_.SetSync(subsurface_, false);
            synced_ = false;
            shown_ = true;
            retired.reset();
        }
        c_.wl->wl_display_flush(c_.display);
        return true;
    }

    bool HearsFrames() const override { return shown_; }

    bool FrameDone() override {
        c_.ReadEvents(0);
        if (frame_ && SteadyUs() - committedUs_ < kFrameWaitUs) return false;
        return FreeBuffer(0) != nullptr;
    }

    bool Covers() const override { return shown_; }

    void Withdraw() override {
        if (!shown_) return;
        // Cached until Qt commits its surface next, whose store is current: both change at once.
        rq_.SetSync(subsurface_, true);
        synced_ = true;
        rq_.Attach(surface_, nullptr);
        rq_.Commit(surface_);
        ForgetFrame();
        shown_ = false;
        c_.wl->wl_display_flush(c_.display);
    }

    int64_t PixelsPut() const override { return pixelsPut_; }

  private:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        uint8_t* pixels = nullptr;
        bool busy = false;
        // Box pixels changed since the buffer was written, a region a frame: uniting a
        // dissolve's thousands of blocks would cost more than copying both frames' apart.
        std::vector<QRegion> stale;
        void Stale(const QRegion& changed) {
            if (changed.isEmpty()) return;
            if (!stale.empty() && (stale.back().rectCount() + changed.rectCount() <= kUniteBelow ||
                                   stale.size() >= kMostStaleRegions))
                stale.back() += changed;
            else
                stale.push_back(changed);
        }
    };
    // Two buffers of one size in one memory pool.
    struct Pair {
        Pair(const WaylandRequests& requests, QSize pixels) : rq(requests), size(pixels) {}
        Pair(const Pair&) = delete;
        Pair& operator=(const Pair&) = delete;
        const WaylandRequests& rq;
        QSize size;  // device pixels
        int stride = 0;
        void* memory = MAP_FAILED;
        size_t bytes = 0;
        wl_shm_pool* pool = nullptr;
        Buffer buffers[2];
        ~Pair() {
            for (Buffer& b : buffers)
                if (b.buffer) rq.DestroyBuffer(b.buffer);
            if (pool) rq.DestroyPool(pool);
            if (memory != MAP_FAILED) munmap(memory, bytes);
        }
    };

    static void Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
    static void Done(void* data, wl_callback*, uint32_t) {
        static_cast<WaylandPresentPath*>(data)->ForgetFrame();
    }

    wl_surface* QtSurface() const {
        QPlatformNativeInterface* native = QtNative();
        return native
                   ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", &window_))
                   : nullptr;
    }

    // The surface placed over `area` of Qt's, in sync with it until the first commit, and
    // buffers of its size; every buffer is written whole, since Qt drew the box meanwhile.
    bool Prepare(const QRect& area, const QRect& seen, int k, std::unique_ptr<Pair>& retired) {
        wl_surface* parent = QtSurface();
        if (!parent) return false;
        if (parent != parent_) DropSurface();
        if (!surface_) {
            surface_ = rq_.CreateSurface(c_.compositor);
            // Clicks and keys go to Qt's window beneath, which ends the show.
            wl_region* none = rq_.CreateRegion(c_.compositor);
            rq_.SetInputRegion(surface_, none);
            rq_.DestroyRegion(none);
            subsurface_ = rq_.GetSubsurface(c_.subcompositor, surface_, parent);
            parent_ = parent;
            synced_ = true;
        }
        if (!synced_) rq_.SetSync(subsurface_, true);
        synced_ = true;
        rq_.SetPosition(subsurface_, area.x(), area.y());
        rq_.SetBufferScale(surface_, k);
        // Opaque: the compositor need not draw Qt's surface beneath.
        wl_region* whole = rq_.CreateRegion(c_.compositor);
        rq_.AddToRegion(whole, 0, 0, area.width(), area.height());
        rq_.SetOpaqueRegion(surface_, whole);
        rq_.DestroyRegion(whole);
        const QSize size = area.size() * k;
        if (!pair_ || pair_->size != size) {
            auto pair = MakePair(size);
            if (!pair) return false;
            retired = std::move(pair_);
            pair_ = std::move(pair);
        }
        for (Buffer& b : pair_->buffers) b.stale.assign(1, QRegion(seen));
        area_ = area;
        seen_ = seen;
        scale_ = k;
        return true;
    }

    std::unique_ptr<Pair> MakePair(const QSize& size) {
        auto pair = std::make_unique<Pair>(rq_, size);
        pair->stride = size.width() * 4;
        const size_t one = static_cast<size_t>(pair->stride) * static_cast<size_t>(size.height());
        pair->bytes = 2 * one;
        if (pair->bytes > static_cast<size_t>(INT32_MAX)) return nullptr;
        const int fd = memfd_create("brisolo-show", MFD_CLOEXEC);
        if (fd < 0) return nullptr;
        if (ftruncate(fd, static_cast<off_t>(pair->bytes)) != 0) {
            close(fd);
            return nullptr;
        }
        pair->memory = mmap(nullptr, pair->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pair->memory == MAP_FAILED) {
            close(fd);
            return nullptr;
        }
        pair->pool = rq_.CreatePool(c_.shm, fd, static_cast<int32_t>(pair->bytes));
        close(fd);  // the request took its own copy
        static const wl_buffer_listener kBufferListener = {Released};
        for (int i = 0; i < 2; ++i) {
            Buffer& b = pair->buffers[i];
            b.pixels = static_cast<uint8_t*>(pair->memory) + i * one;
            b.buffer = rq_.CreateBuffer(pair->pool, static_cast<int32_t>(i * one), size.width(),
                                        size.height(), pair->stride, WL_SHM_FORMAT_XRGB8888);
            c_.wl->wl_proxy_add_listener(reinterpret_cast<wl_proxy*>(b.buffer),
                                         reinterpret_cast<void (**)(void)>(
                                             const_cast<wl_buffer_listener*>(&kBufferListener)),
                                         &b);
        }
        return pair;
    }

    // A buffer the compositor does not hold, waiting up to `waitMs` for one.
    // A compositor that copies what it is given (a GL one) lets go of the buffer committed
    // last at once: written again, it takes only what changed since.
    Buffer* FreeBuffer(int waitMs) {
        if (!pair_) return nullptr;
        const int64_t until = SteadyUs() + int64_t{waitMs} * 1000;
        for (;;) {
            Buffer* found = nullptr;
            for (Buffer& b : pair_->buffers)
                if (!b.busy && (!found || b.stale.empty())) found = &b;
            if (found) return found;
            const int64_t left = until - SteadyUs();
            if (left <= 0) return nullptr;
            c_.ReadEvents(static_cast<int>((left + 999) / 1000));
        }
    }

    void Write(Buffer& b, const QImage& canvas) {
        QImage to(b.pixels, pair_->size.width(), pair_->size.height(), pair_->stride,
                  QImage::Format_RGB32);
        for (const QRegion& area : b.stale) {
            CopyScaled(canvas, area, to, -seen_.topLeft(), scale_);
            for (const QRect& r : area) pixelsPut_ += int64_t{r.width()} * r.height();
        }
        b.stale.clear();
    }

    void RequestFrame() {
        ForgetFrame();
        static const wl_callback_listener kFrameListener = {Done};
        frame_ = rq_.Frame(surface_);
        c_.wl->wl_proxy_add_listener(
            reinterpret_cast<wl_proxy*>(frame_),
            reinterpret_cast<void (**)(void)>(const_cast<wl_callback_listener*>(&kFrameListener)),
            this);
        committedUs_ = SteadyUs();
    }

    void ForgetFrame() {
        if (frame_) rq_.Forget(frame_);
        frame_ = nullptr;
    }

    // Qt's surface is gone or going: ours goes first, and its buffers with it.
    void DropSurface() {
        ForgetFrame();
        if (subsurface_) rq_.DestroySubsurface(subsurface_);
        if (surface_) rq_.DestroySurface(surface_);
        subsurface_ = nullptr;
        surface_ = nullptr;
        parent_ = nullptr;
        shown_ = false;
        pair_.reset();
    }

    QWindow& window_;
    const Connection& c_;
    const WaylandRequests rq_;
    SurfaceWatch watch_;
    QPointer<QWindow> watched_{&window_};  // the window may go before the path
    wl_surface* parent_ = nullptr;         // Qt's, which ours was made for
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    bool synced_ = true;  // the subsurface's state waits for the parent's commit
    bool shown_ = false;
    QRect area_;  // where on Qt's surface ours lies, in logical pixels
    QRect seen_;  // the area of the box it shows
    int scale_ = 1;
    std::unique_ptr<Pair> pair_;
    wl_callback* frame_ = nullptr;  // the last commit's, until the compositor has shown it
    int64_t committedUs_ = 0;
    int64_t pixelsPut_ = 0;
};

}  // namespace

std::unique_ptr<PresentPath> WaylandPresentPathFor(QWindow& window) {
    const Connection* c = TheConnection();
    if (!c) return nullptr;
    return std::make_unique<WaylandPresentPath>(window, *c);
}

}  // namespace brisolo
