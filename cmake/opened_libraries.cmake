# The shared libraries the program opens when an action first needs them rather than at its
# start (src/platform/shared_library.h): the constant the sources name each by, and its
# soname. The one list of them: the sources take the names from the header made of it, the
# package's Depends the Debian packages that hold them (cmake/package_depends.cmake).
set(BRISOLO_OPENED_LIBRARIES
  kArchiveLibrary libarchive.so.13
  kSdlMixerLibrary libSDL2_mixer-2.0.so.0
  kSodiumLibrary libsodium.so.23
  kWaylandClientLibrary libwayland-client.so.0)

set(BRISOLO_OPENED_SONAMES "")
set(opened_constants "")
list(LENGTH BRISOLO_OPENED_LIBRARIES opened_count)
math(EXPR opened_last "${opened_count} - 1")
foreach(i RANGE 0 ${opened_last} 2)
  math(EXPR j "${i} + 1")
  list(GET BRISOLO_OPENED_LIBRARIES ${i} constant)
  list(GET BRISOLO_OPENED_LIBRARIES ${j} soname)
  list(APPEND BRISOLO_OPENED_SONAMES ${soname})
  string(APPEND opened_constants "inline constexpr char ${constant}[] = \"${soname}\";\n")
endforeach()
set(BRISOLO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${BRISOLO_GENERATED_DIR}/platform/opened_libraries.h CONTENT
"#pragma once

// Made by CMake from cmake/opened_libraries.cmake, which the package's Depends come from too.
namespace brisolo {

${opened_constants}
}  // namespace brisolo
")
