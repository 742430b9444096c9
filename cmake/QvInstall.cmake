# Installs the toolkit so that other CMake projects can
#   find_package(qvtoolkit CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE qvtoolkit::qvtoolkit)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

add_library(qvtoolkit INTERFACE)
target_link_libraries(qvtoolkit INTERFACE qv_gui qv_actor)
add_library(qvtoolkit::qvtoolkit ALIAS qvtoolkit)

install(TARGETS ${QV_LAYERS} qvtoolkit EXPORT qvtoolkitTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(dir platform math scene shape render formats solid actor)
  install(DIRECTORY ${dir}/ DESTINATION include/qvtoolkit/${dir}
          FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES qvtoolkit.h DESTINATION include/qvtoolkit)

install(EXPORT qvtoolkitTargets NAMESPACE qvtoolkit::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qvtoolkit)
configure_package_config_file(cmake/qvtoolkitConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/qvtoolkitConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qvtoolkit)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/qvtoolkitConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qvtoolkitConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/qvtoolkitConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qvtoolkit)
