cmake_minimum_required(VERSION 3.25)
# Runs the character generator twice into fresh folders and fails unless both runs wrote
# the same files with the same bytes.
# Run as: cmake -DGENERATOR=... -DWORK_DIR=... -DFILES=a;b;... -P check_deterministic.cmake

foreach(run first second)
  file(REMOVE_RECURSE ${WORK_DIR}/${run})
  file(MAKE_DIRECTORY ${WORK_DIR}/${run})
  execute_process(COMMAND ${GENERATOR} ${WORK_DIR}/${run} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the generator failed (${result}) on its ${run} run")
  endif()
endforeach()

file(GLOB written RELATIVE ${WORK_DIR}/first ${WORK_DIR}/first/*)
file(GLOB again RELATIVE ${WORK_DIR}/second ${WORK_DIR}/second/*)
list(SORT written)
list(SORT again)
set(expected ${FILES})
list(SORT expected)
if(NOT written STREQUAL expected OR NOT again STREQUAL expected)
  message(FATAL_ERROR "expected the files ${expected}, got ${written} and ${again}")
endif()
foreach(f ${FILES})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/first/${f} ${WORK_DIR}/second/${f}
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${f} differs between two runs of the generator")
  endif()
endforeach()
message(STATUS "two runs wrote the same ${expected}")
