#include "platform/wayland/wayland_client.h"

#include "platform/logging.h"
#include "platform/opened_libraries.h"

namespace brisolo {

const WaylandCalls* WaylandClient() {
    return LoadLibraryCalls<WaylandCalls>(
        kWaylandClientLibrary, lcShow(),
        [](const SharedLibrary& lib, WaylandCalls& c, const char*& missing) {
            BRISOLO_WAYLAND_CALLS(BRISOLO_LIBRARY_RESOLVE)
            return true;
        });
}

wl_registry* WaylandRequests::GetRegistry(wl_display* display) const {
    return reinterpret_cast<wl_registry*>(
        Send(display, WL_DISPLAY_GET_REGISTRY, wl_.wl_registry_interface, 0, nullptr));
}

void* WaylandRequests::Bind(wl_registry* registry, uint32_t name, const wl_interface* interface,
                            uint32_t version) const {
    return wl_.wl_proxy_marshal_flags(reinterpret_cast<wl_proxy*>(registry), WL_REGISTRY_BIND,
                                      interface, version, 0, name, interface->name, version,
                                      nullptr);
}

wl_surface* WaylandRequests::CreateSurface(wl_compositor* compositor) const {
    return reinterpret_cast<wl_surface*>(
        Send(compositor, WL_COMPOSITOR_CREATE_SURFACE, wl_.wl_surface_interface, 0, nullptr));
}

wl_region* WaylandRequests::CreateRegion(wl_compositor* compositor) const {
    return reinterpret_cast<wl_region*>(
        Send(compositor, WL_COMPOSITOR_CREATE_REGION, wl_.wl_region_interface, 0, nullptr));
}

void WaylandRequests::AddToRegion(wl_region* region, int x, int y, int w, int h) const {
    Send(region, WL_REGION_ADD, nullptr, 0, int32_t{x}, int32_t{y}, int32_t{w}, int32_t{h});
}

void WaylandRequests::DestroyRegion(wl_region* region) const {
    Send(region, WL_REGION_DESTROY, nullptr, WL_MARSHAL_FLAG_DESTROY);
}

wl_subsurface* WaylandRequests::GetSubsurface(wl_subcompositor* sub, wl_surface* surface,
                                              wl_surface* parent) const {
    return reinterpret_cast<wl_subsurface*>(Send(sub, WL_SUBCOMPOSITOR_GET_SUBSURFACE,
                                                 wl_.wl_subsurface_interface, 0, nullptr, surface,
                                                 parent));
}

void WaylandRequests::SetPosition(wl_subsurface* sub, int x, int y) const {
    Send(sub, WL_SUBSURFACE_SET_POSITION, nullptr, 0, int32_t{x}, int32_t{y});
}

void WaylandRequests::SetSync(wl_subsurface* sub, bool sync) const {
    Send(sub, sync ? WL_SUBSURFACE_SET_SYNC : WL_SUBSURFACE_SET_DESYNC, nullptr, 0);
}

void WaylandRequests::DestroySubsurface(wl_subsurface* sub) const {
    Send(sub, WL_SUBSURFACE_DESTROY, nullptr, WL_MARSHAL_FLAG_DESTROY);
}

wl_shm_pool* WaylandRequests::CreatePool(wl_shm* shm, int fd, int32_t size) const {
    return reinterpret_cast<wl_shm_pool*>(
        Send(shm, WL_SHM_CREATE_POOL, wl_.wl_shm_pool_interface, 0, nullptr, fd, size));
}

void WaylandRequests::DestroyPool(wl_shm_pool* pool) const {
    Send(pool, WL_SHM_POOL_DESTROY, nullptr, WL_MARSHAL_FLAG_DESTROY);
}

wl_buffer* WaylandRequests::CreateBuffer(wl_shm_pool* pool, int32_t offset, int32_t width,
                                         int32_t height, int32_t stride, uint32_t format) const {
    return reinterpret_cast<wl_buffer*>(Send(pool, WL_SHM_POOL_CREATE_BUFFER,
                                             wl_.wl_buffer_interface, 0, nullptr, offset, width,
                                             height, stride, format));
}

void WaylandRequests::DestroyBuffer(wl_buffer* buffer) const {
    Send(buffer, WL_BUFFER_DESTROY, nullptr, WL_MARSHAL_FLAG_DESTROY);
}

void WaylandRequests::Attach(wl_surface* surface, wl_buffer* buffer) const {
    Send(surface, WL_SURFACE_ATTACH, nullptr, 0, buffer, int32_t{0}, int32_t{0});
}

void WaylandRequests::DamageBuffer(wl_surface* surface, int x, int y, int w, int h) const {
    Send(surface, WL_SURFACE_DAMAGE_BUFFER, nullptr, 0, int32_t{x}, int32_t{y}, int32_t{w},
         int32_t{h});
}

wl_callback* WaylandRequests::Frame(wl_surface* surface) const {
    return reinterpret_cast<wl_callback*>(
        Send(surface, WL_SURFACE_FRAME, wl_.wl_callback_interface, 0, nullptr));
}

void WaylandRequests::SetInputRegion(wl_surface* surface, wl_region* region) const {
    Send(surface, WL_SURFACE_SET_INPUT_REGION, nullptr, 0, region);
}

void WaylandRequests::SetOpaqueRegion(wl_surface* surface, wl_region* region) const {
    Send(surface, WL_SURFACE_SET_OPAQUE_REGION, nullptr, 0, region);
}

void WaylandRequests::SetBufferScale(wl_surface* surface, int scale) const {
    Send(surface, WL_SURFACE_SET_BUFFER_SCALE, nullptr, 0, int32_t{scale});
}

void WaylandRequests::Commit(wl_surface* surface) const {
    Send(surface, WL_SURFACE_COMMIT, nullptr, 0);
}

void WaylandRequests::DestroySurface(wl_surface* surface) const {
    Send(surface, WL_SURFACE_DESTROY, nullptr, WL_MARSHAL_FLAG_DESTROY);
}

void WaylandRequests::Forget(void* proxy) const {
    wl_.wl_proxy_destroy(static_cast<wl_proxy*>(proxy));
}

}  // namespace brisolo
