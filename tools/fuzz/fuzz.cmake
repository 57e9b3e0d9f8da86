# libFuzzer fuzzers for the readers of the save file, the configuration assets, the level
# files and the input recordings. Included by the top-level CMakeLists.txt when TT_FUZZ is ON; needs clang (14 or later)
# and its sanitizer runtimes (Debian: clang-14, libclang-rt-14-dev).
#
# Every game source is built with coverage hooks and AddressSanitizer + UndefinedBehaviorSanitizer
# (UB aborts instead of printing and going on, so libFuzzer keeps the input); the fuzzers alone
# link libFuzzer's main. Build them with the `tt_fuzzers` target; tools/fuzz/run.sh runs them.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
  message(FATAL_ERROR "TT_FUZZ needs clang++ 14 or later (configure with -DCMAKE_CXX_COMPILER=clang++-14), "
                      "not ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
endif()

set(TT_FUZZ_SANITIZERS address,undefined)
# -fsanitize=function (part of "undefined") is left out: clang 14 cannot assemble its checks for
# functions that the optimiser moves to another section ("Cannot represent a difference across
# sections"); it only checks calls through mistyped function pointers, which the readers make none of.
set(TT_FUZZ_COMPILE_OPTIONS
  -fsanitize=fuzzer-no-link,${TT_FUZZ_SANITIZERS}
  -fno-sanitize=function
  -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer
  -g)

# tt_platform is under every other target, so its PUBLIC options reach all of them: the game
# libraries, the game and the tests all carry the same instrumentation and link its runtimes.
target_compile_options(tt_platform PUBLIC ${TT_FUZZ_COMPILE_OPTIONS})
target_link_options(tt_platform PUBLIC -fsanitize=${TT_FUZZ_SANITIZERS})

set(TT_FUZZERS fuzz_save fuzz_config fuzz_level fuzz_recording)
foreach(fuzzer IN LISTS TT_FUZZERS)
  add_executable(${fuzzer} ${CMAKE_SOURCE_DIR}/tools/fuzz/${fuzzer}.cpp)
  target_link_libraries(${fuzzer} PRIVATE tt_game)
  target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${fuzzer} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endforeach()
# A recording's header options are checked by the command line's own table, without the rest of
# the application (its window and renderer).
target_sources(fuzz_recording PRIVATE ${CMAKE_SOURCE_DIR}/app/command_line.cpp)

# The fuzzers alone; the tests need not build here. run.sh also takes seed saves from the game
# (the towertide target of this build, when it builds) but runs without them.
add_custom_target(tt_fuzzers DEPENDS ${TT_FUZZERS})
