#include "platform/x11/x11_shm_window.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>

namespace brisolo {

xcb_connection_t* QtConnection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool ServerHasShm(xcb_connection_t* conn) {
    // A request of an extension the server lacks closes the connection: asked first.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(conn, &xcb_shm_id);
    if (!extension || !extension->present) return false;
    xcb_shm_query_version_reply_t* shm =
        xcb_shm_query_version_reply(conn, xcb_shm_query_version(conn), nullptr);
    std::free(shm);
    return shm != nullptr;
}

std::optional<X11ShmWindow> ProbeShmWindow(QWindow& window) {
    xcb_connection_t* conn = QtConnection();
    if (!conn) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(conn, xcb_get_geometry(conn, id), nullptr);
    if (!geometry) return std::nullopt;
    const X11ShmWindow found{conn, id, geometry->width, geometry->height};
    const int depth = geometry->depth;
    std::free(geometry);
    if (depth != 24 || !ServerHasShm(conn)) return std::nullopt;
    return found;
}

std::optional<X11ShmSegment> AttachShmSegment(xcb_connection_t* conn, size_t bytes) {
    const int shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId < 0) return std::nullopt;
    void* memory = shmat(shmId, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(shmId, IPC_RMID, nullptr);
        return std::nullopt;
    }
    const uint32_t id = xcb_generate_id(conn);
    xcb_generic_error_t* error =
        xcb_request_check(conn, xcb_shm_attach_checked(conn, id, static_cast<uint32_t>(shmId), 0));
    // Once both sides hold it, the segment goes away with the last of them.
    shmctl(shmId, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(memory);
        return std::nullopt;
    }
    return X11ShmSegment{static_cast<unsigned char*>(memory), id};
}

}  // namespace brisolo
