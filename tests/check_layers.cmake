cmake_minimum_required(VERSION 3.25)
# Fails when a source includes a header from a layer that its own layer does not link to.
# Run as: cmake -DSOURCE_DIR=... -DLAYER_MAP=... -P check_layers.cmake

set(allowed_qv_base  qv_base)
set(allowed_qv_math  qv_base qv_math)
set(allowed_qv_model qv_base qv_math qv_model)
set(allowed_qv_render qv_base qv_math qv_model qv_render)
set(allowed_qv_gui   qv_base qv_math qv_model qv_render qv_gui)
set(allowed_qv_actor qv_base qv_math qv_model qv_actor)
set(allowed_qv_app   qv_base qv_math qv_model qv_render qv_gui qv_actor qv_app)

# Files the build does not list take their folder's layer.
set(folder_platform qv_base)
set(folder_math qv_math)
set(folder_shape qv_model)
set(folder_scene qv_model)
set(folder_formats qv_model)
set(folder_solid qv_model)
set(folder_render qv_render)
set(folder_actor qv_actor)
set(folder_app qv_app)

file(STRINGS ${LAYER_MAP} entries)
foreach(entry ${entries})
  string(REPLACE " " ";" pair "${entry}")
  list(GET pair 0 path)
  list(GET pair 1 layer)
  string(MAKE_C_IDENTIFIER "${path}" key)
  set(layer_of_${key} ${layer})
endforeach()

function(layer_of path out)
  string(MAKE_C_IDENTIFIER "${path}" key)
  if(DEFINED layer_of_${key})
    set(${out} ${layer_of_${key}} PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "/.*" "" folder "${path}")
  if(DEFINED folder_${folder})
    set(${out} ${folder_${folder}} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(failures 0)
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp
     ${SOURCE_DIR}/math/*.h ${SOURCE_DIR}/math/*.cpp
     ${SOURCE_DIR}/shape/*.h ${SOURCE_DIR}/shape/*.cpp
     ${SOURCE_DIR}/scene/*.h ${SOURCE_DIR}/scene/*.cpp
     ${SOURCE_DIR}/formats/*.h ${SOURCE_DIR}/formats/*.cpp
     ${SOURCE_DIR}/solid/*.h ${SOURCE_DIR}/solid/*.cpp
     ${SOURCE_DIR}/render/*.h ${SOURCE_DIR}/render/*.cpp
     ${SOURCE_DIR}/actor/*.h ${SOURCE_DIR}/actor/*.cpp
     ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
foreach(file ${files})
  layer_of(${file} own)
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" header "${line}")
    layer_of(${header} theirs)
    if(theirs AND NOT theirs IN_LIST allowed_${own})
      message(SEND_ERROR "${file} (${own}) includes ${header} (${theirs})")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
  # FLTK and GL belong to the GUI and render layers only.
  if(NOT own MATCHES "qv_(render|gui|app)")
    file(STRINGS ${SOURCE_DIR}/${file} system REGEX "^[ \t]*#[ \t]*include[ \t]*<(FL/|GL/)")
    if(system)
      message(SEND_ERROR "${file} (${own}) includes a GL or FLTK header")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
  if(own STREQUAL "qv_render")
    file(STRINGS ${SOURCE_DIR}/${file} fltk REGEX "^[ \t]*#[ \t]*include[ \t]*<FL/")
    if(fltk)
      message(SEND_ERROR "${file} (${own}) includes an FLTK header")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) point up the layers")
endif()
message(STATUS "layers ok")
