# The layers of the toolkit (see the layer graph in the top CMakeLists.txt).
#
# qv_layer(<target> FOLDERS <folder>... [LINKS <layer>...] [SYSTEM <prefix>...])
#   A static library (alias qv::<name without qv_>) over the folders qvtoolkit/<folder>.
#   A folder with its own CMakeLists.txt adds its sources itself; any other folder
#   contributes every .cpp below it. Headers are included as "qvtoolkit/<folder>/...":
#   from the source root in the build, from include/ once installed.
# qv_finish_layers()
#   After the last qv_layer: adds the folders and writes the include rules
#   (qv_layer_rules.txt) that the layer check reads.
#
# Headers under a detail/ folder are internal: not installed, not in the umbrella header,
# and never included by a public header or a program on the toolkit.

set(QV_LAYERS "" CACHE INTERNAL "")
define_property(GLOBAL PROPERTY QV_LAYER_RULES BRIEF_DOCS "include rules" FULL_DOCS "per folder")

function(qv_layer target)
  cmake_parse_arguments(arg "" "" "FOLDERS;LINKS;SYSTEM" ${ARGN})
  add_library(${target} STATIC)
  string(REPLACE "qv_" "" short ${target})
  add_library(qv::${short} ALIAS ${target})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:include>)
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:qv_warnings>)
  if(arg_LINKS)
    target_link_libraries(${target} PUBLIC ${arg_LINKS})
  endif()

  # What the layer reaches: the folders and system prefixes of everything it links.
  set(reach "")
  set(system ${arg_SYSTEM})
  foreach(link ${arg_LINKS})
    list(APPEND reach ${QV_REACH_${link}})
    list(APPEND system ${QV_SYSTEM_${link}})
  endforeach()
  foreach(folder ${arg_FOLDERS})
    list(APPEND reach ${folder})
    # A folder sees its layer's earlier folders, never the later ones.
    string(JOIN " " line ${folder} ${target} ${reach} | ${system})
    set_property(GLOBAL APPEND PROPERTY QV_LAYER_RULES "${line}")
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set(QV_REACH_${target} ${reach} CACHE INTERNAL "")
  set(QV_SYSTEM_${target} ${system} CACHE INTERNAL "")
  set(QV_FOLDERS_${target} ${arg_FOLDERS} CACHE INTERNAL "")
  set(QV_LAYERS ${QV_LAYERS} ${target} CACHE INTERNAL "")
endfunction()

function(qv_finish_layers)
  set(all_folders "")
  set(all_system "")
  foreach(layer ${QV_LAYERS})
    list(APPEND all_system ${QV_SYSTEM_${layer}})
    foreach(folder ${QV_FOLDERS_${layer}})
      list(APPEND all_folders ${folder})
      set(dir ${PROJECT_SOURCE_DIR}/qvtoolkit/${folder})
      if(EXISTS ${dir}/CMakeLists.txt)
        add_subdirectory(${dir} ${PROJECT_BINARY_DIR}/qvtoolkit/${folder})
      else()
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
        if(sources)
          target_sources(${layer} PRIVATE ${sources})
        endif()
      endif()
    endforeach()
    # A layer without sources yet still builds, so its target and links exist.
    get_target_property(srcs ${layer} SOURCES)
    if(NOT srcs)
      set(stub ${PROJECT_BINARY_DIR}/empty_layers/${layer}.cpp)
      file(WRITE ${stub} "// ${layer} has no sources yet.\n")
      target_sources(${layer} PRIVATE ${stub})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES all_system)
  # Programs on the toolkit (app/, tools/) reach every folder, and every system header.
  foreach(programs app tools)
    string(JOIN " " line ${programs} programs ${all_folders} | ${all_system})
    set_property(GLOBAL APPEND PROPERTY QV_LAYER_RULES "${line}")
  endforeach()
  get_property(rules GLOBAL PROPERTY QV_LAYER_RULES)
  string(REPLACE ";" "\n" rules "${rules}")
  file(WRITE ${PROJECT_BINARY_DIR}/qv_layer_rules.txt "${rules}\n")
  set(QV_ALL_FOLDERS ${all_folders} CACHE INTERNAL "")
endfunction()
