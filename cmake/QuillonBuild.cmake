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

# quillon_library(<name> <alias>): a library of the pack from <dir>/src/*.cpp with
# public headers in <dir>/include and private ones in <dir>/src.
function(quillon_library name alias)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  add_library(${name} ${_srcs})
  add_library(Quillon::${alias} ALIAS ${name})
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${alias})
  target_include_directories(${name}
    PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE $<BUILD_INTERFACE:quillon_build_flags>)
  install(TARGETS ${name} EXPORT QuillonTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endfunction()
