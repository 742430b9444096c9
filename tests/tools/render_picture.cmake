# One picture-regression case: renders with qvrender twice (the two must be identical: the
# same picture run after run), then compares with the committed reference within a small
# per-pixel tolerance; on a mismatch the difference picture is kept next to the output.
# With QV_UPDATE_PICTURES set in the environment the reference is replaced instead.
#   cmake -DRENDER=<qvrender> -DCOMPARE=<picture_compare> -DREFERENCE=<png> -DOUT=<dir>
#         -DNAME=<case> "-DARGS=<file and arguments, separated by blanks>" -P render_picture.cmake
separate_arguments(ARGS UNIX_COMMAND "${ARGS}")
file(MAKE_DIRECTORY ${OUT})
set(first ${OUT}/${NAME}.png)
set(second ${OUT}/${NAME}-again.png)
foreach(picture ${first} ${second})
  execute_process(COMMAND ${RENDER} ${ARGS} -q -o ${picture} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "qvrender ${ARGS} ended with status ${status}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${first} ${second} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "two runs of qvrender ${ARGS} gave different pictures: ${first}, ${second}")
endif()
if(DEFINED ENV{QV_UPDATE_PICTURES})
  file(COPY_FILE ${first} ${REFERENCE})
  message(STATUS "reference ${REFERENCE} replaced")
  return()
endif()
execute_process(COMMAND ${COMPARE} ${REFERENCE} ${first} ${OUT}/${NAME}-diff.png
                RESULT_VARIABLE status OUTPUT_VARIABLE said)
message(STATUS "${NAME}: ${said}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NAME} differs from its reference ${REFERENCE}: ${said}")
endif()
