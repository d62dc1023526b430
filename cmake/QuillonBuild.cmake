# How the pack's targets are built: the system they are built for, the warnings and sanitizers
# they share, and the function that declares one of its libraries.

# The operating system the pack is built for names the backend folder whose sources each
# library adds to its portable ones: <library>/backend/posix/ on Linux, backend/win32/ on
# Windows (cross-built with cmake/toolchains/mingw-w64-x86_64.cmake). Code that differs by
# system lives there, behind one interface, never behind conditionals in the code.
if(WIN32)
  set(QUILLON_SYSTEM win32)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(QUILLON_SYSTEM posix)
else()
  message(FATAL_ERROR "The pack has no backend for ${CMAKE_SYSTEM_NAME} (see <library>/backend/)")
endif()

add_library(quillon_build_flags INTERFACE)
target_compile_options(quillon_build_flags INTERFACE
  # Designated initializers that leave members at their defaults are idiomatic here.
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wno-missing-field-initializers -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
# GCC 12 at -O2 reports maybe-uninitialized falsely inside std::variant and std::optional of
# strings (the property values); uninitialized reads are caught by the sanitizer run instead.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(quillon_build_flags INTERFACE -Wno-maybe-uninitialized)
endif()
if(QUILLON_WERROR)
  target_compile_options(quillon_build_flags INTERFACE -Werror)
endif()
if(QUILLON_SANITIZE)
  target_compile_options(quillon_build_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(quillon_build_flags INTERFACE -fsanitize=address,undefined)
endif()

# quillon_library(<name> <alias> [EXPORT <set>] [POSIX_ONLY <file>...]): a library of the pack
# from <dir>/src/*.cpp and <dir>/backend/${QUILLON_SYSTEM}/*.cpp, with public headers in
# <dir>/include and private ones in <dir>/src (and the backend folder); POSIX_ONLY names sources
# of src/ (relative to it) that only a POSIX system builds. It is installed as Quillon::<alias>
# in the export set <set> (default QuillonTargets). It carries the C++20 requirement of its
# headers; as a shared library it is versioned as the pack and shows only what its headers
# mark with QUILLON_<ALIAS>_EXPORT (from the generated quillon/<alias>_export.h).
include(GenerateExportHeader)
function(quillon_library name alias)
  cmake_parse_arguments(ARG "" "EXPORT" "POSIX_ONLY" ${ARGN})
  if(NOT ARG_EXPORT)
    set(ARG_EXPORT QuillonTargets)
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT QUILLON_SYSTEM STREQUAL "posix")
    foreach(_posix_only ${ARG_POSIX_ONLY})
      file(GLOB_RECURSE _skipped CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/${_posix_only})
      if(_skipped)
        list(REMOVE_ITEM _srcs ${_skipped})
      endif()
    endforeach()
  endif()
  set(_backend ${CMAKE_CURRENT_SOURCE_DIR}/backend/${QUILLON_SYSTEM})
  file(GLOB_RECURSE _backend_srcs CONFIGURE_DEPENDS ${_backend}/*.cpp)
  list(APPEND _srcs ${_backend_srcs})
  add_library(${name} ${_srcs})
  add_library(Quillon::${alias} ALIAS ${name})
  target_compile_features(${name} PUBLIC cxx_std_20)
  set_target_properties(${name} PROPERTIES
    EXPORT_NAME ${alias}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
    INSTALL_RPATH "$ORIGIN")
  set(_generated ${CMAKE_CURRENT_BINARY_DIR}/include)
  string(TOUPPER ${alias} _upper)
  generate_export_header(${name} BASE_NAME quillon_${alias} EXPORT_MACRO_NAME QUILLON_${_upper}_EXPORT
    EXPORT_FILE_NAME ${_generated}/quillon/${alias}_export.h)
  get_target_property(_type ${name} TYPE)
  if(_type STREQUAL "SHARED_LIBRARY")
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  else()  # linked into a program (or a package made of its objects) whole
    target_compile_definitions(${name} PUBLIC QUILLON_${_upper}_STATIC_DEFINE)
  endif()
  target_include_directories(${name}
    PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include> $<BUILD_INTERFACE:${_generated}>
           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${_backend})
  # A backend's public headers (backend/<system>/include) serve the other backends of the
  # same system, and are installed on that system only.
  if(IS_DIRECTORY ${_backend}/include)
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${_backend}/include>)
    install(DIRECTORY ${_backend}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  endif()
  target_link_libraries(${name} PRIVATE $<BUILD_INTERFACE:quillon_build_flags>)
  install(TARGETS ${name} EXPORT ${ARG_EXPORT}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ ${_generated}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endfunction()
