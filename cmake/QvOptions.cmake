# Compiler warnings and the optional sanitizer and fuzzing builds.

# Warnings for our own targets only (system headers stay quiet).
add_library(qv_warnings INTERFACE)
target_compile_options(qv_warnings INTERFACE -Wall -Wextra)
if(QV_WERROR)
  target_compile_options(qv_warnings INTERFACE -Werror)
endif()

if(QV_SANITIZE)
  set(qv_san_flags -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_compile_options(${qv_san_flags})
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(QV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QV_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Libraries get the coverage instrumentation; only fuzz executables link the fuzzer main.
  add_compile_options(-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=all)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  # Vector overflow annotations only hold when every library is built with them; the test
  # suites of a build that is also the sanitizer build link Debian's GoogleTest, which is not.
  if(NOT QV_SANITIZE)
    add_compile_definitions(_GLIBCXX_SANITIZE_VECTOR)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()
