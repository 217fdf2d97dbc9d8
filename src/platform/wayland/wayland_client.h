#pragma once

// The protocol's declarations only: the requests go through the table below, since the
// library is opened at run time (Qt's Wayland platform has loaded it already) rather than linked.
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <cstdint>

#include "platform/shared_library.h"

namespace brisolo {

#define BRISOLO_WAYLAND_CALLS(X)         \
    X(wl_display_create_queue)           \
    X(wl_event_queue_destroy)            \
    X(wl_display_prepare_read_queue)     \
    X(wl_display_read_events)            \
    X(wl_display_cancel_read)            \
    X(wl_display_dispatch_queue_pending) \
    X(wl_display_roundtrip_queue)        \
    X(wl_display_flush)                  \
    X(wl_display_get_fd)                 \
    X(wl_proxy_create_wrapper)           \
    X(wl_proxy_wrapper_destroy)          \
    X(wl_proxy_set_queue)                \
    X(wl_proxy_marshal_flags)            \
    X(wl_proxy_add_listener)             \
    X(wl_proxy_get_version)              \
    X(wl_proxy_destroy)                  \
    X(wl_registry_interface)             \
    X(wl_compositor_interface)           \
    X(wl_subcompositor_interface)        \
    X(wl_shm_interface)                  \
    X(wl_shm_pool_interface)             \
    X(wl_buffer_interface)               \
    X(wl_surface_interface)              \
    X(wl_subsurface_interface)           \
    X(wl_region_interface)               \
    X(wl_callback_interface)

struct WaylandCalls {
    BRISOLO_WAYLAND_CALLS(BRISOLO_LIBRARY_FUNCTION)
};

// libwayland-client's functions and interfaces; null where the library or one of them is missing.
const WaylandCalls* WaylandClient();

// The requests the show's surface makes, each as the protocol's own header would send it.
class WaylandRequests {
  public:
    explicit WaylandRequests(const WaylandCalls& wl) : wl_(wl) {}
    const WaylandCalls& calls() const { return wl_; }

    wl_registry* GetRegistry(wl_display* display) const;
    void* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface,
               uint32_t version) const;
    wl_surface* CreateSurface(wl_compositor* compositor) const;
    wl_region* CreateRegion(wl_compositor* compositor) const;
    void AddToRegion(wl_region* region, int x, int y, int w, int h) const;
    void DestroyRegion(wl_region* region) const;
    wl_subsurface* GetSubsurface(wl_subcompositor* sub, wl_surface* surface,
                                 wl_surface* parent) const;
    void SetPosition(wl_subsurface* sub, int x, int y) const;
    void SetSync(wl_subsurface* sub, bool sync) const;
    void DestroySubsurface(wl_subsurface* sub) const;
    wl_shm_pool* CreatePool(wl_shm* shm, int fd, int32_t size) const;
    void DestroyPool(wl_shm_pool* pool) const;
    wl_buffer* CreateBuffer(wl_shm_pool* pool, int32_t offset, int32_t width, int32_t height,
                            int32_t stride, uint32_t format) const;
    void DestroyBuffer(wl_buffer* buffer) const;
    void Attach(wl_surface* surface, wl_buffer* buffer) const;
    void DamageBuffer(wl_surface* surface, int x, int y, int w, int h) const;
    wl_callback* Frame(wl_surface* surface) const;
    void SetInputRegion(wl_surface* surface, wl_region* region) const;
    void SetOpaqueRegion(wl_surface* surface, wl_region* region) const;
    void SetBufferScale(wl_surface* surface, int scale) const;
    void Commit(wl_surface* surface) const;
    void DestroySurface(wl_surface* surface) const;
    // For the globals bound without a destroy request of their own (wl_shm before version 2,
    // wl_compositor) and for callbacks.
    void Forget(void* proxy) const;

  private:
    // A request on `proxy`; `made` is the interface of the object it makes, if any.
    template <class... Args>
    wl_proxy* Send(void* proxy, uint32_t opcode, const wl_interface* made, uint32_t flags,
                   Args... args) const {
        auto* p = static_cast<wl_proxy*>(proxy);
        return wl_.wl_proxy_marshal_flags(p, opcode, made, wl_.wl_proxy_get_version(p), flags,
                                          args...);
    }
    const WaylandCalls& wl_;
};

}  // namespace brisolo
