# The build keeps the layers apart: a library's users see only the headers it publishes,
# and game code cannot reach the third-party libraries that only the engine layer uses.

# zv_publish(TARGET PATH...): the users of TARGET see exactly these headers or header
# folders of src/, under their usual spelling ("platform/core/world.h"), through links in
# the build tree; nothing else of src/ is on their include path.
function(zv_publish target)
  set(root ${CMAKE_BINARY_DIR}/published/${target})
  file(REMOVE_RECURSE ${root})
  foreach(path ${ARGN})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/src/${path})
      message(FATAL_ERROR "zv_publish(${target}): src/${path} does not exist")
    endif()
    cmake_path(GET path PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# A layer function takes one target: a second one would be passed over without a word.
function(zv_one_target function target)
  if(ARGN)
    list(JOIN ARGN " " others)
    message(FATAL_ERROR "${function}(${target} ${others}): takes one target; call it once for each")
  endif()
endfunction()

# zv_engine_part(TARGET): a library of the engine layer; its own sources may include any
# header of src/platform, private ones included, and none of the game's.
set(ZV_ENGINE_PRIVATE ${CMAKE_BINARY_DIR}/published/engine-private)
file(REMOVE_RECURSE ${ZV_ENGINE_PRIVATE})
file(MAKE_DIRECTORY ${ZV_ENGINE_PRIVATE})
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/platform ${ZV_ENGINE_PRIVATE}/platform SYMBOLIC)
function(zv_engine_part target)
  zv_one_target(zv_engine_part ${target} ${ARGN})
  target_include_directories(${target} PRIVATE ${ZV_ENGINE_PRIVATE})
endfunction()

# zv_game_code(TARGET): game code sees only what the libraries it links publish; an
# include of SDL, ImGui, SQLite, curl or the JSON library stops the build with a message.
function(zv_game_code target)
  zv_one_target(zv_game_code ${target} ${ARGN})
  target_include_directories(${target} BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/cmake/engine_only)
endfunction()
