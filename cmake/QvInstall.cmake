# Installs the toolkit so that other CMake projects can
#   find_package(qvtoolkit CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE qvtoolkit::qvtoolkit)
#   #include <qvtoolkit.h>            (or single headers: <qvtoolkit/math/vector.h>)
# The installed headers and the umbrella header are the public headers of the layers'
# folders: every header not under a detail/ folder.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

add_library(qvtoolkit INTERFACE)
target_link_libraries(qvtoolkit INTERFACE ${QV_LAYERS})
target_include_directories(qvtoolkit INTERFACE $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>)
add_library(qvtoolkit::qvtoolkit ALIAS qvtoolkit)

set(umbrella_includes "")
foreach(folder ${QV_ALL_FOLDERS})
  file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/qvtoolkit/${folder}/*.h)
  list(FILTER headers EXCLUDE REGEX "/detail/")
  list(SORT headers)
  foreach(header ${headers})
    string(APPEND umbrella_includes "#include \"${header}\"\n")
    cmake_path(GET header PARENT_PATH dir)
    install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${dir})
  endforeach()
endforeach()
configure_file(cmake/qvtoolkit.h.in ${PROJECT_BINARY_DIR}/include/qvtoolkit.h @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/include/qvtoolkit.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(TARGETS ${QV_LAYERS} qvtoolkit EXPORT qvtoolkitTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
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
