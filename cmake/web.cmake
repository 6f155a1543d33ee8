# The browser build's libraries, as scripts/web_toolchain.sh built them into
# build-web/deps/prefix, under the names the desktop build finds them by.
set(ZORVELLA_WEB_DEPS ${CMAKE_SOURCE_DIR}/build-web/deps/prefix CACHE PATH
  "The libraries built for the browser (scripts/web_toolchain.sh)")
if(NOT EXISTS ${ZORVELLA_WEB_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "No libraries for the browser in ${ZORVELLA_WEB_DEPS}: run scripts/web_toolchain.sh")
endif()
set(web_include ${ZORVELLA_WEB_DEPS}/include)
set(web_lib ${ZORVELLA_WEB_DEPS}/lib)

function(zv_web_library target)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBRARIES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  list(TRANSFORM ARG_INCLUDES PREPEND ${web_include}/)
  list(TRANSFORM ARG_LIBRARIES PREPEND ${web_lib}/lib)
  list(TRANSFORM ARG_LIBRARIES APPEND .a)
  target_include_directories(${target} SYSTEM INTERFACE ${ARG_INCLUDES})
  target_link_libraries(${target} INTERFACE ${ARG_LIBRARIES})
endfunction()

# Link order: each library before the ones it uses.
zv_web_library(PkgConfig::SDL2 INCLUDES SDL2 LIBRARIES SDL2_image SDL2_ttf freetype SDL2_mixer SDL2)
zv_web_library(PkgConfig::IMGUI INCLUDES imgui LIBRARIES imgui)
zv_web_library(PkgConfig::BULLET INCLUDES bullet LIBRARIES BulletDynamics BulletCollision LinearMath)
zv_web_library(SQLite::SQLite3 INCLUDES . LIBRARIES sqlite3)
zv_web_library(box2d::box2d INCLUDES . LIBRARIES box2d)
zv_web_library(nlohmann_json::nlohmann_json INCLUDES .)
zv_web_library(glm::glm INCLUDES .)
set(IMGUI_SDL_RENDERER_SOURCE "")  # inside libimgui here
set(IMGUI_BACKENDS_DIR ${web_include}/imgui)
find_package(Threads REQUIRED)

# Where the browser's C++ library is older than the desktop's.
include_directories(SYSTEM BEFORE ${CMAKE_SOURCE_DIR}/cmake/web_compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)
