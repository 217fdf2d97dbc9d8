# Run by CPack once the package's files are staged (CPACK_PRE_BUILD_SCRIPTS): the package's
# Depends, each package once. dpkg-shlibdeps finds what the staged programs and the private
# module are linked against; the libraries the program opens at first use are no link, so
# their packages come from the one list of them (cmake/opened_libraries.cmake) by asking dpkg
# which package holds each soname. CPack's own dependency scan is off: it would also add
# ldconfig calls for the private module, which no system library path holds.
cmake_policy(VERSION 3.25)
set(root "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${root}/*")
set(elf_files "")
foreach(f IN LISTS staged)
  if(IS_SYMLINK "${f}")
    continue()
  endif()
  file(READ "${f}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    list(APPEND elf_files "${f}")
  endif()
endforeach()

set(work "${CPACK_TOPLEVEL_DIRECTORY}/depends")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/debian")
file(WRITE "${work}/debian/control" "Source: brisolo\n\nPackage: brisolo\nArchitecture: any\n")
execute_process(COMMAND dpkg-shlibdeps -O ${elf_files}
  WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE shlibs RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${err}")
endif()
string(REGEX REPLACE "^.*shlibs:Depends=([^\n]*).*$" "\\1" linked "${shlibs}")
string(REPLACE ", " ";" linked "${linked}")

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
  OUTPUT_STRIP_TRAILING_WHITESPACE)
set(opened "")
foreach(soname IN LISTS CPACK_BRISOLO_OPENED_SONAMES)
  execute_process(COMMAND dpkg-query -S "*/${soname}" OUTPUT_VARIABLE owners RESULT_VARIABLE rc)
  string(REGEX MATCH "(^|\n)([^:\n]+):${arch}: [^\n]*/${soname}(\n|$)" found "${owners}")
  if(rc OR NOT found)
    message(FATAL_ERROR "no installed package holds ${soname} for ${arch}")
  endif()
  list(APPEND opened "${CMAKE_MATCH_2}")
endforeach()

# A package that dpkg-shlibdeps names with its least version stays as it named it.
set(depends ${CPACK_BRISOLO_EXTRA_DEPENDS} ${linked})
set(names "")
foreach(d IN LISTS depends)
  string(REGEX REPLACE " .*" "" name "${d}")
  list(APPEND names "${name}")
endforeach()
foreach(name IN LISTS opened)
  if(NOT name IN_LIST names)
    list(APPEND depends "${name}")
    list(APPEND names "${name}")
  endif()
endforeach()
list(REMOVE_DUPLICATES depends)
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
