#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

struct xcb_connection_t;
class QWindow;

namespace brisolo {

// Qt's own connection to the X server, or none: requests on it keep their order with the
// window's painting.
xcb_connection_t* QtConnection();

// A window on an X server that takes shared-memory images of 32-bit pixels laid out as the
// show's pictures are (24-bit depth), reached through Qt's own connection, so that requests
// keep their order with the window's painting.
struct X11ShmWindow {
    xcb_connection_t* conn;
    uint32_t id;
    int width;
    int height;
};

// Whether the server on this connection takes shared-memory images.
bool ServerHasShm(xcb_connection_t* conn);

// Nothing when the window is not on such a server, or not of that depth.
std::optional<X11ShmWindow> ProbeShmWindow(QWindow& window);

// Shared memory of this many bytes that the server has attached as the segment `id`; it
// goes away once both sides have let go (xcb_shm_detach and shmdt).
struct X11ShmSegment {
    unsigned char* memory;
    uint32_t id;
};
std::optional<X11ShmSegment> AttachShmSegment(xcb_connection_t* conn, size_t bytes);

}  // namespace brisolo
