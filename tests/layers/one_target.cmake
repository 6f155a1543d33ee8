# Run with cmake -P: a layer function given two targets must stop the build, not pass one over.
set(CMAKE_SOURCE_DIR ${SOURCE})
set(CMAKE_BINARY_DIR ${SCRATCH})
include(${SOURCE}/cmake/layers.cmake)
zv_game_code(first second)
