# The installed package: Quillon::rtl, ::platform and ::components in QuillonTargets, the
# visual layer Quillon::vcl (on Qt 6 Widgets) in QuillonVclTargets, read by QuillonConfig
# only when that component is asked for.
include(CMakePackageConfigHelpers)
set(_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Quillon)
install(EXPORT QuillonTargets NAMESPACE Quillon:: DESTINATION ${_config_dir})
if(TARGET quillon_vcl)
  install(EXPORT QuillonVclTargets NAMESPACE Quillon:: DESTINATION ${_config_dir})
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuillonConfig.cmake.in
  ${CMAKE_BINARY_DIR}/QuillonConfig.cmake INSTALL_DESTINATION ${_config_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuillonConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QuillonConfig.cmake ${CMAKE_BINARY_DIR}/QuillonConfigVersion.cmake
  DESTINATION ${_config_dir})
