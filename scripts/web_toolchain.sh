#!/usr/bin/env bash
# Sets up the browser build's toolchain: Debian's Emscripten, and every C and C++ library the
# game links, built for it from Debian's source packages (Emscripten's own "ports" would be
# downloaded, and nothing is but Debian's packages). Each library is built once, with only the
# parts the game uses, into build-web/deps/prefix; it is built again only when its recipe
# below or its source package's version changes. Safe to run again.
#   JOBS=N   parallel compile jobs (default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh web

deps=$PWD/build-web/deps
src=$deps/src
prefix=$deps/prefix
logs=$deps/logs
jobs=${JOBS:-$(nproc)}
# Several libraries build side by side, each with a share of the jobs.
share=$((jobs / 3 > 2 ? jobs / 3 : 2))
mkdir -p "$src" "$prefix/include" "$prefix/lib/pkgconfig" "$logs"
# Emscripten's optimiser needs Node's acorn module; Debian's lives here, where a Node that is
# not Debian's does not look.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export CFLAGS="-O2" CXXFLAGS="-O2"

# The version of the source package that apt-get source would fetch now.
version_of() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -n 1; }

# Unpacks a source package once; prints its folder.
unpack() {
  local package=$1 version folder
  version=$(version_of "$package")
  folder=$src/$package-$version
  if [ ! -d "$folder" ]; then
    local scratch
    scratch=$(mktemp -d "$src/.fetch-XXXXXX")
    (cd "$scratch" && apt-get source -qq "$package=$version" >"$logs/$package.fetch.log" 2>&1) || {
      echo "web toolchain: apt-get source $package failed (see $logs/$package.fetch.log)" >&2
      return 1
    }
    mv "$(find "$scratch" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$folder"
    rm -rf "$scratch"
  fi
  echo "$folder"
}

# CMake projects for Emscripten, static and optimised, installed into the prefix.
cmake_web() {
  local source=$1 build=$2
  shift 2
  emcmake cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@"
  cmake --build "$build" -j"${build_jobs:-$share}"
  cmake --install "$build"
}

recipe_sdl2() {
  cmake_web "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF -DSDL_HIDAPI=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
    -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_DISKAUDIO=OFF -DSDL_OPENGL=OFF -DSDL_OFFSCREEN=OFF
}

# PNG through stb_image (and saving through miniz), so neither libpng nor zlib is needed; SVG
# through the bundled rasteriser. The game's art is SVG; PNG only for screenshots.
recipe_sdl2_image() {
  local off=()
  for format in AVIF BMP GIF JPG JXL LBM PCX PNM QOI TGA TIF WEBP XCF XPM XV; do off+=("-DSDL2IMAGE_$format=OFF"); done
  cmake_web "$1" "$2" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF "${off[@]}"
}

# TrueType fonts only: no compressed fonts, no PNG glyphs, no shaping library.
recipe_freetype() {
  cmake_web "$1" "$2" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
}

recipe_sdl2_ttf() {
  cmake_web "$1" "$2" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
}

# The game's sounds are WAV files: every other format is left out.
recipe_sdl2_mixer() {
  cmake_web "$1" "$2" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=ON
}

# Only the rigid bodies and collision the dice use.
recipe_bullet() {
  cmake_web "$1" "$2" -DBUILD_BULLET3=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_PYBULLET=OFF -DUSE_GLUT=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF -DENABLE_VHACD=OFF \
    -DUSE_SOFT_BODY_MULTI_BODY_DYNAMICS_WORLD=OFF
}

recipe_box2d() {
  cmake_web "$1" "$2" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}

# The source package holds SQLite's tree; its single-file form is generated on this machine
# (with tclsh) and compiled for the browser. One connection holds the file for the whole run,
# so the write-ahead log keeps its index in memory and needs no shared memory.
recipe_sqlite3() {
  local source=$1 build=$2
  mkdir -p "$build"
  if [ ! -f "$build/sqlite3.c" ]; then
    (cd "$build" && "$source/configure" --disable-tcl >/dev/null && make -j"$share" sqlite3.c >/dev/null)
  fi
  emcc -O2 -c "$build/sqlite3.c" -o "$build/sqlite3.o" -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
    -DSQLITE_DEFAULT_LOCKING_MODE=1 -DSQLITE_OMIT_DEPRECATED -DSQLITE_DQS=0
  emar rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3.o"
  cp "$build/sqlite3.h" "$prefix/include/"
}

# The GUI's core (with its bundled font and rectangle packers) and its SDL renderer backend.
recipe_imgui() {
  local source=$1 build=$2
  mkdir -p "$build" "$prefix/include/imgui/backends"
  local objects=()
  for file in imgui imgui_draw imgui_tables imgui_widgets backends/imgui_impl_sdlrenderer; do
    objects+=("$build/$(basename "$file").o")
    em++ -O2 -std=c++17 -I"$source" -I"$prefix/include/SDL2" -c "$source/$file.cpp" -o "$build/$(basename "$file").o" &
  done
  wait
  rm -f "$prefix/lib/libimgui.a"
  emar rcs "$prefix/lib/libimgui.a" "${objects[@]}"
  cp "$source"/*.h "$prefix/include/imgui/"
  cp "$source"/backends/imgui_impl_sdlrenderer.h "$prefix/include/imgui/backends/"
}

# Builds one library unless the same recipe already built the same source version.
build() {
  local name=$1 package=$2 folder stamp recipe
  folder=$(unpack "$package")
  recipe="$(declare -f "recipe_$name" cmake_web) $(basename "$folder")"
  stamp=$deps/$name.built
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then return 0; fi
  echo "web toolchain: building $name from $(basename "$folder")"
  rm -rf "$deps/build/$name"
  if ! "recipe_$name" "$folder" "$deps/build/$name" >"$logs/$name.log" 2>&1; then
    echo "web toolchain: $name failed to build; the last lines of $logs/$name.log:" >&2
    tail -n 20 "$logs/$name.log" >&2
    return 1
  fi
  echo "$recipe" >"$stamp"
}

started=$SECONDS
# Header-only libraries come from the machine's own packages.
cp -r /usr/include/nlohmann /usr/include/glm "$prefix/include/"

# SDL first (the image, font, sound and GUI libraries build on it); the rest side by side.
build_jobs=$jobs build sdl2 libsdl2
pids=()
build bullet bullet & pids+=($!)
build box2d box2d & pids+=($!)
build sqlite3 sqlite3 & pids+=($!)
build imgui imgui & pids+=($!)
build sdl2_image libsdl2-image & pids+=($!)
build sdl2_mixer libsdl2-mixer & pids+=($!)
(build freetype freetype && build sdl2_ttf libsdl2-ttf) & pids+=($!)
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" -eq 0 ] || exit 1
echo "web toolchain: ready in $((SECONDS - started)) s ($prefix)"
