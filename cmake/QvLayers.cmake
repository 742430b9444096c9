# Layer targets. Each layer is a static library with the alias qv::<name minus qv_>,
# includes resolved from the source root ("math/vector.h"), and public links to the
# layers below it only.

set(QV_LAYERS "" CACHE INTERNAL "")

function(qv_add_layer name)
  add_library(${name} STATIC)
  string(REPLACE "qv_" "" short ${name})
  add_library(qv::${short} ALIAS ${name})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:include/qvtoolkit>)
  target_link_libraries(${name} PRIVATE $<BUILD_INTERFACE:qv_warnings>)
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
  set(QV_LAYERS ${QV_LAYERS} ${name} CACHE INTERNAL "")
endfunction()

# Writes "<path relative to the source root> <layer>" for every source of every layer
# (a header takes the layer of its source file), for the include-direction check.
function(qv_write_layer_map)
  set(lines "")
  foreach(layer ${QV_LAYERS} qv_app)
    if(NOT TARGET ${layer})
      continue()
    endif()
    get_target_property(dir ${layer} SOURCE_DIR)
    get_target_property(srcs ${layer} SOURCES)
    if(NOT srcs)
      continue()
    endif()
    foreach(src ${srcs})
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE abs)
      cmake_path(RELATIVE_PATH abs BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE rel)
      cmake_path(REPLACE_EXTENSION rel LAST_ONLY .h OUTPUT_VARIABLE header)
      string(APPEND lines "${rel} ${layer}\n${header} ${layer}\n")
    endforeach()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/qv_layer_map.txt "${lines}")
endfunction()

# A layer whose folders have no sources yet still builds, so the targets and their links
# exist from the start.
function(qv_fill_empty_layers)
  foreach(layer ${QV_LAYERS})
    get_target_property(srcs ${layer} SOURCES)
    if(NOT srcs)
      set(stub ${PROJECT_BINARY_DIR}/empty_layers/${layer}.cpp)
      file(WRITE ${stub} "// ${layer} has no sources yet.\n")
      target_sources(${layer} PRIVATE ${stub})
    endif()
  endforeach()
endfunction()
