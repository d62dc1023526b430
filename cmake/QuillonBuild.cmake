# How the pack's targets are built: the warnings and sanitizers they share, and the function
# that declares one of its libraries.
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

# quillon_library(<name> <alias> [EXPORT <set>]): a library of the pack from <dir>/src/*.cpp with
# public headers in <dir>/include and private ones in <dir>/src, installed as Quillon::<alias>
# in the export set <set> (default QuillonTargets). It carries the C++20 requirement of its
# headers; as a shared library it is versioned as the pack and shows only what its headers
# mark with QUILLON_<ALIAS>_EXPORT (from the generated quillon/<alias>_export.h).
include(GenerateExportHeader)
function(quillon_library name alias)
  cmake_parse_arguments(ARG "" "EXPORT" "" ${ARGN})
  if(NOT ARG_EXPORT)
    set(ARG_EXPORT QuillonTargets)
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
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
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE $<BUILD_INTERFACE:quillon_build_flags>)
  install(TARGETS ${name} EXPORT ${ARG_EXPORT}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ ${_generated}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endfunction()
