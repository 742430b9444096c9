# One fuzz-stage test of a fuzz target (cmake -P), with the same verdict on every run of a
# commit: nothing random, nothing kept from earlier runs.
#   -DTARGET=<fuzz executable> -DMODE=replay|fixed -DINPUTS=<dir;dir...> -DOPTIONS=<flags...>
#   [-DLIST=<file>] [-DRUNS=<n>]
# replay: runs every file of the input folders once, at its full length.
# fixed:  fuzzes for RUNS executions with seed 1, starting from those files in name order
#         (given as -seed_inputs, so no folder's listing order enters and no new input is
#         written anywhere), with fixed addresses.
cmake_minimum_required(VERSION 3.16)

set(files "")
foreach(dir ${INPUTS})
  file(GLOB found LIST_DIRECTORIES false "${dir}/*")
  list(APPEND files ${found})
endforeach()
list(SORT files)
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no inputs in ${INPUTS}")
endif()

if(MODE STREQUAL "replay")
  execute_process(COMMAND ${TARGET} ${OPTIONS} ${files} RESULT_VARIABLE result)
  message("replayed ${count} inputs")
elseif(MODE STREQUAL "fixed")
  list(JOIN files "," joined)
  file(WRITE ${LIST} "${joined}")
  # Without address randomisation: the undefined-behaviour checks' type cache is indexed by
  # vtable addresses, and its hits and misses are coverage the fuzzer steers by.
  set(fixed_addresses "")
  find_program(SETARCH setarch)
  if(SETARCH)
    execute_process(COMMAND ${SETARCH} -R true RESULT_VARIABLE works OUTPUT_QUIET ERROR_QUIET)
    if(works EQUAL 0)
      set(fixed_addresses ${SETARCH} -R)
    endif()
  endif()
  if(NOT fixed_addresses)
    message("setarch -R is not available: addresses are randomised, runs may take other paths")
  endif()
  execute_process(COMMAND ${fixed_addresses} ${TARGET} -seed=1 -runs=${RUNS} -seed_inputs=@${LIST}
                          ${OPTIONS}
                  RESULT_VARIABLE result)
else()
  message(FATAL_ERROR "MODE is replay or fixed")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TARGET} failed (${result})")
endif()
