# The web build, configured with emscripten's toolchain (`make web`, into build-web/): the game
# for the page (WebGL2, the browser's window back end), the headless game for node, and the
# engine and game test suites for node. The same sources as the desktop build; only the entry,
# the window and the linker settings differ.
#
# The compiler library of this emscripten keeps coroutines under std::experimental (web/include
# has the shim), and exceptions are off unless asked for: the game throws only for bad content
# and the event bus, and wasm's own exceptions cost nothing on the paths that do not throw.

set(TT_WEB_COMMON_FLAGS -fwasm-exceptions)
add_compile_options(${TT_WEB_COMMON_FLAGS} -Wall -Wextra -Wno-deprecated-experimental-coroutine)
add_link_options(${TT_WEB_COMMON_FLAGS})
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/include)

# Header-only libraries of the host system, seen through a folder that holds only them: the
# host's include folder itself would bring its C library's headers into the web build.
set(TT_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${TT_HOST_HEADERS})
foreach(lib nlohmann glm)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "web build: /usr/include/${lib} is missing (scripts/install-deps.sh installs it)")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${TT_HOST_HEADERS}/${lib} SYMBOLIC)
endforeach()

file(GLOB_RECURSE TT_PLATFORM_SOURCES CONFIGURE_DEPENDS platform/*.cpp)
list(FILTER TT_PLATFORM_SOURCES EXCLUDE REGEX "platform/(render|window)/")
# The desktop's sound card (SDL2) has no place here; the page's own output (WebAudio) is linked
# into the page alone: node has no browser to play to.
list(FILTER TT_PLATFORM_SOURCES EXCLUDE REGEX "platform/audio/device_output_(sdl|web)\\.cpp$")
add_library(tt_platform STATIC ${TT_PLATFORM_SOURCES})
target_include_directories(tt_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(tt_platform SYSTEM PUBLIC ${TT_HOST_HEADERS})
target_compile_definitions(tt_platform PUBLIC GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
# The page reads the shipped data from its packaged file system; node reads the source tree.
target_compile_definitions(tt_platform PRIVATE TT_DEFAULT_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")

file(GLOB_RECURSE TT_GAME_SOURCES CONFIGURE_DEPENDS
  core/*.cpp towers/*.cpp units/*.cpp input/*.cpp economy/*.cpp ui/*.cpp services/*.cpp util/*.cpp
  scene/*.cpp bot/*.cpp)
add_library(tt_game STATIC ${TT_GAME_SOURCES})
target_link_libraries(tt_game PUBLIC tt_platform)

file(GLOB TT_APP_SOURCES CONFIGURE_DEPENDS app/*.cpp)
list(FILTER TT_APP_SOURCES EXCLUDE REGEX "app/(main|web_main)\\.cpp$")

# ---- node: the headless game and the test suites, on the real file system ----------------------
set(TT_NODE_LINK
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576)

add_library(tt_app_node STATIC ${TT_APP_SOURCES})
target_link_libraries(tt_app_node PUBLIC tt_game)

add_executable(towertide_node app/main.cpp)
target_link_libraries(towertide_node PRIVATE tt_app_node)
target_link_options(towertide_node PRIVATE ${TT_NODE_LINK})
set_target_properties(towertide_node PROPERTIES OUTPUT_NAME towertide RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
# The command itself: node with the flag its loader needs (node 20's fetch cannot read a file path).
file(WRITE ${CMAKE_BINARY_DIR}/node/towertide
  "#!/bin/sh\nexec node --no-experimental-fetch \"$(dirname \"$0\")/towertide.js\" \"$@\"\n")
file(CHMOD ${CMAKE_BINARY_DIR}/node/towertide PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# GoogleTest from the system's own source package, built for the web.
set(TT_GTEST_SRC /usr/src/googletest)
add_library(tt_gtest STATIC ${TT_GTEST_SRC}/googletest/src/gtest-all.cc ${TT_GTEST_SRC}/googlemock/src/gmock-all.cc
  ${TT_GTEST_SRC}/googlemock/src/gmock_main.cc)
target_include_directories(tt_gtest SYSTEM PUBLIC ${TT_GTEST_SRC}/googletest/include ${TT_GTEST_SRC}/googlemock/include)
target_include_directories(tt_gtest PRIVATE ${TT_GTEST_SRC}/googletest ${TT_GTEST_SRC}/googlemock)
target_compile_options(tt_gtest PRIVATE -w)

# Every suite that needs no window and no second process: the engine layer, the kernel and the
# game. Left out: tests/render (a window), tests/app (runs the desktop binary), tests/reliability
# (forks children, mounts a file system, long soaks).
file(GLOB_RECURSE TT_NODE_TEST_SOURCES CONFIGURE_DEPENDS
  tests/platform/*.cpp tests/core/*.cpp tests/towers/*.cpp tests/units/*.cpp tests/input/*.cpp
  tests/economy/*.cpp tests/ui/*.cpp tests/services/*.cpp tests/util/*.cpp tests/scene/*.cpp tests/bot/*.cpp)
add_executable(towertide_tests_node ${TT_NODE_TEST_SOURCES})
target_link_libraries(towertide_tests_node PRIVATE tt_app_node tt_gtest)
target_compile_definitions(towertide_tests_node PRIVATE TT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TT_BINARY="")
target_link_options(towertide_tests_node PRIVATE ${TT_NODE_LINK})
set_target_properties(towertide_tests_node PROPERTIES OUTPUT_NAME towertide_tests RUNTIME_OUTPUT_DIRECTORY
  ${CMAKE_BINARY_DIR}/node)

# ---- the page: WebGL2 and the browser's events, data packaged beside the wasm -------------------
file(GLOB TT_RENDER_SOURCES CONFIGURE_DEPENDS platform/render/*.cpp)
# The desktop's SDL window, context and offscreen frames; the browser back end replaces them.
list(FILTER TT_RENDER_SOURCES EXCLUDE REGEX
  "platform/render/(graphics_session|window|offscreen|controller_haptics)\\.cpp$")
file(GLOB_RECURSE TT_BROWSER_SOURCES CONFIGURE_DEPENDS platform/window/browser/*.cpp)
add_library(tt_render_web STATIC ${TT_RENDER_SOURCES} ${TT_BROWSER_SOURCES})
target_link_libraries(tt_render_web PUBLIC tt_platform)
target_include_directories(tt_render_web SYSTEM PRIVATE /usr/include/stb)
target_compile_definitions(tt_render_web PUBLIC TT_FONT_FILE="/font/ui.ttf")

# The page's sound: WebAudio through the page's side in web/audio.js.
add_library(tt_audio_web STATIC platform/audio/device_output_web.cpp)
target_link_libraries(tt_audio_web PUBLIC tt_platform)
target_link_options(tt_audio_web INTERFACE "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/audio.js")

add_library(tt_app_web STATIC ${TT_APP_SOURCES})
target_link_libraries(tt_app_web PUBLIC tt_game tt_render_web tt_audio_web)
target_compile_definitions(tt_app_web PUBLIC TT_HAVE_RENDER=1 TT_HAVE_AUDIO_DEVICE=1)

# The font cut to the glyphs the atlas bakes (web/tools/subset_font.sh), and the shipped data.
set(TT_WEB_FONT ${CMAKE_BINARY_DIR}/font/ui.ttf)
set(TT_FONT_SOURCE /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
add_custom_command(OUTPUT ${TT_WEB_FONT}
  COMMAND sh ${CMAKE_SOURCE_DIR}/web/tools/subset_font.sh ${TT_FONT_SOURCE} ${TT_WEB_FONT}
  DEPENDS ${CMAKE_SOURCE_DIR}/web/tools/subset_font.sh ${TT_FONT_SOURCE}
  COMMENT "Cutting the UI font to the glyphs the game draws")
file(GLOB_RECURSE TT_CONTENT_FILES CONFIGURE_DEPENDS content/*)
add_custom_target(tt_web_font DEPENDS ${TT_WEB_FONT})

add_executable(towertide_web app/web_main.cpp)
add_dependencies(towertide_web tt_web_font)
target_link_libraries(towertide_web PRIVATE tt_app_web)
target_link_options(towertide_web PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -lidbfs.js -sEXIT_RUNTIME=0 "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${TT_WEB_FONT}@/font/ui.ttf")
# The link reads these; a changed level or font relinks the page.
set_property(TARGET towertide_web APPEND PROPERTY LINK_DEPENDS ${TT_CONTENT_FILES} ${TT_WEB_FONT}
  ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/audio.js)
set_target_properties(towertide_web PROPERTIES OUTPUT_NAME towertide RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page)
