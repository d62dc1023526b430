# The build step that makes a module's resources (package/tools/make_package_resources.cpp),
# and the function that links them into a package or a language resource module. A cross
# build cannot run what it builds, so it runs a copy of the step made for the build machine
# (package/tools/CMakeLists.txt, built as a project of its own with the machine's compiler).
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(_quillon_host_tools ${CMAKE_BINARY_DIR}/host-tools)
  set(_quillon_host_args -DCMAKE_BUILD_TYPE=Release -DQUILLON_PLATFORM_DIR=${PROJECT_SOURCE_DIR}/platform)
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(APPEND _quillon_host_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  ExternalProject_Add(quillon_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/package/tools
    BINARY_DIR ${_quillon_host_tools}
    CMAKE_ARGS ${_quillon_host_args}
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${_quillon_host_tools}/make_package_resources)
  # Built again when one of its sources changes, which the outer build watches for it.
  ExternalProject_Add_StepDependencies(quillon_host_tools build
    ${PROJECT_SOURCE_DIR}/package/tools/make_package_resources.cpp ${PROJECT_SOURCE_DIR}/platform/src/resource_image.cpp
    ${PROJECT_SOURCE_DIR}/platform/src/package_info.cpp ${PROJECT_SOURCE_DIR}/platform/include/quillon/platform/resource_image.h
    ${PROJECT_SOURCE_DIR}/platform/include/quillon/platform/package_info.h)
  set(QUILLON_MAKE_PACKAGE_RESOURCES ${_quillon_host_tools}/make_package_resources)
  set(_quillon_resource_tool quillon_host_tools ${QUILLON_MAKE_PACKAGE_RESOURCES})
else()
  add_executable(make_package_resources ${PROJECT_SOURCE_DIR}/package/tools/make_package_resources.cpp)
  target_link_libraries(make_package_resources PRIVATE quillon_platform quillon_build_flags)
  set(QUILLON_MAKE_PACKAGE_RESOURCES $<TARGET_FILE:make_package_resources>)
  set(_quillon_resource_tool make_package_resources)
endif()

# quillon_module_resources(<target> OPTIONS <make_package_resources options>... [DEPENDS <file>...])
# makes the resource image of the module <target> from OPTIONS and links it into it: on Windows
# as the DLL's own resources (windres turns the .res image into an object), elsewhere as data in
# a section of its own, where a module file's reader finds it. DEPENDS names the files the image
# is made from. The image is also left as <target>.res in the current binary folder.
function(quillon_module_resources target)
  cmake_parse_arguments(ARG "" "" "OPTIONS;DEPENDS" ${ARGN})
  set(_res ${CMAKE_CURRENT_BINARY_DIR}/${target}.res)
  set(_cpp ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  set(_embed data)
  if(QUILLON_SYSTEM STREQUAL "win32")
    set(_embed linked)
  endif()
  add_custom_command(OUTPUT ${_res} ${_cpp}
    COMMAND ${QUILLON_MAKE_PACKAGE_RESOURCES} --res ${_res} --cpp ${_cpp} --embed ${_embed} ${ARG_OPTIONS}
    DEPENDS ${_quillon_resource_tool} ${ARG_DEPENDS}
    COMMENT "Making the resources of ${target}")
  target_sources(${target} PRIVATE ${_cpp})
  if(QUILLON_SYSTEM STREQUAL "win32")
    set(_object ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.res.obj)
    add_custom_command(OUTPUT ${_object}
      COMMAND ${CMAKE_RC_COMPILER} --input-format=res --output-format=coff --input ${_res} --output ${_object}
      DEPENDS ${_res}
      COMMENT "Linking the resources of ${target} as the module's own")
    set_source_files_properties(${_object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
    target_sources(${target} PRIVATE ${_object})
  endif()
endfunction()

# quillon_module_exports(<target>): the program or framework package <target> shows its names to
# the modules it loads, which link to them (a package to the test program, Trovix5 to vcl50). On
# Windows it exports its own names only, not those of the compiler's run-time, which every
# module carries itself (an import of them would define them twice there); a program exports
# every name, as a DLL that marks none does.
function(quillon_module_exports target)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  endif()
  if(QUILLON_SYSTEM STREQUAL "win32")
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,libgcc_eh.a:libgcc.a:libstdc++.a:libwinpthread.a:libmingwex.a)
    if(_type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE -Wl,--export-all-symbols)
    endif()
  endif()
endfunction()
