#!/usr/bin/env bash
# Cross-builds the Windows libraries from Debian's own source packages (the versions the Linux build
# uses) with MinGW-w64, into a cache folder outside the checkout keyed by those versions: a second
# run finds the folder complete and costs nothing. Prints the folder (the prefix the windows-cross
# preset reads from TW_WINDOWS_DEPS) on standard output; everything else goes to standard error.
#
# Every compile takes the shared build lock per package and runs with at most two jobs, so other
# builds on the machine interleave with this one.
#
#   TW_WINDOWS_DEPS_CACHE   cache folder (default ~/.cache/tidewell/windows-deps)
#   TW_BUILD_LOCK           lock file (default /tmp/tw-build.lock; "none" when the caller holds it)
set -euo pipefail
shopt -s inherit_errexit
exec 3>&1 1>&2

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${TW_WINDOWS_DEPS_CACHE:-$HOME/.cache/tidewell/windows-deps}
LOCK=${TW_BUILD_LOCK:-/tmp/tw-build.lock}
TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake
TRIPLE=x86_64-w64-mingw32
JOBS=2
# Bump when a recipe below changes what it builds.
RECIPE=1

# Compiled from source packages, each at the version of the Linux build's -dev package.
SOURCES=(libsdl2 freetype imgui brotli sqlite3 simdjson openssl libsodium)
declare -A DEV_PACKAGE=([libsdl2]=libsdl2-dev [freetype]=libfreetype-dev [imgui]=libimgui-dev
  [brotli]=libbrotli-dev [sqlite3]=libsqlite3-dev [simdjson]=libsimdjson-dev [openssl]=libssl-dev
  [libsodium]=libsodium-dev)
# Header-only (and architecture-independent): taken from the installed -dev packages, the same
# files their source packages install.
HEADER_PACKAGES=(libboost1.74-dev nlohmann-json3-dev libstb-dev libcli11-dev libtomlplusplus-dev)

log() { echo "windows-deps: $*" >&2; }
locked() {
  if [ "$LOCK" = none ]; then "$@"; else flock "$LOCK" "$@"; fi
}

ensure_deb_src() {
  if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'; then return; fi
  if [ "$(id -u)" -ne 0 ]; then
    log "no deb-src entry for this machine's suites; add one (as root) and run apt-get update"
    exit 1
  fi
  # The same mirrors and suites as the binary entries, for source packages.
  local list=/etc/apt/sources.list.d/tidewell-deb-src.sources
  : >"$list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$list" ] && continue
    awk 'BEGIN{RS=""; ORS="\n\n"} /Types:[^\n]*deb([ \n]|$)/ && /deb\.debian\.org/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$list"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >/etc/apt/sources.list.d/tidewell-deb-src.list || true
  fi
  apt-get update -q >/dev/null
}

installed_version() {
  dpkg-query -W -f='${Version}' "$1"
}

# The source version the installed -dev package was built from.
linux_source_version() {
  dpkg-query -W -f='${source:Version}' "${DEV_PACKAGE[$1]}"
}

ensure_deb_src
versions=""
for p in "${SOURCES[@]}"; do versions+="$p=$(linux_source_version "$p") "; done
for p in "${HEADER_PACKAGES[@]}"; do versions+="$p=$(installed_version "$p") "; done
key=$(printf '%s recipe=%s %s' "$TRIPLE" "$RECIPE" "$versions" | sha256sum | cut -c1-16)
PREFIX=$CACHE/$key
if [ -f "$PREFIX/.complete" ]; then
  log "cached: $PREFIX"
  echo "$PREFIX" >&3
  exit 0
fi
log "building into $PREFIX ($versions)"
WORK=$CACHE/work-$key
mkdir -p "$PREFIX/.stamps" "$WORK"
touch "$PREFIX/versions.txt"

# fetch <source package>: unpacks the patched Debian source in $WORK and prints its folder. The
# Linux build's version comes first; when the mirror no longer holds it (security updates move on),
# the newest version the archive still serves is taken, and the log says so.
fetch() {
  local pkg=$1 want dir v
  want=$(linux_source_version "$pkg")
  dir=$WORK/src-$pkg
  for v in "$want" $(apt-cache showsrc "$pkg" | awk '/^Version:/{print $2}' | sort -rV); do
    rm -rf "$dir"
    mkdir -p "$dir"
    if (cd "$dir" && apt-get source -q --only-source "$pkg=$v" >"$dir.log" 2>&1); then
      [ "$v" = "$want" ] || log "$pkg $want is not on the mirror: using $v"
      # What was built, for whoever reads the folder.
      sed -i "/^$pkg /d" "$PREFIX/versions.txt"
      echo "$pkg $v" >>"$PREFIX/versions.txt"
      find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
      return
    fi
  done
  log "no source of $pkg could be fetched:"
  cat "$dir.log" >&2
  return 1
}

cmake_package() {  # cmake_package <source dir> <cmake options...>
  local src=$1
  shift
  local bld=$src-build
  cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DTW_WINDOWS_DEPS="$PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  locked cmake --build "$bld" -j"$JOBS" >/dev/null
  cmake --install "$bld" >/dev/null
}

build_libsdl2() {
  local src
  src=$(fetch libsdl2)
  cmake_package "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_freetype() {
  local src
  src=$(fetch freetype)
  # Fonts are plain outlines at run time (the colour emoji are baked into an atlas at build time).
  cmake_package "$src" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_imgui() {
  local src
  src=$(fetch imgui)
  # Dear ImGui has no build of its own: the core, the SDL2 and SDL_Renderer backends and the
  # FreeType font builder make one library, exported as imgui::imgui.
  cat >"$src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(imgui CXX)
find_package(SDL2 CONFIG REQUIRED)
find_package(Freetype REQUIRED)
add_library(imgui STATIC imgui.cpp imgui_demo.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp
            backends/imgui_impl_sdl.cpp backends/imgui_impl_sdlrenderer.cpp
            misc/freetype/imgui_freetype.cpp)
target_include_directories(imgui PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
  $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/backends>
  $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/misc/freetype> $<INSTALL_INTERFACE:include>)
target_link_libraries(imgui PUBLIC SDL2::SDL2-static Freetype::Freetype)
install(TARGETS imgui EXPORT imguiTargets ARCHIVE DESTINATION lib)
install(FILES imgui.h imconfig.h imgui_internal.h imstb_rectpack.h imstb_textedit.h
              imstb_truetype.h backends/imgui_impl_sdl.h backends/imgui_impl_sdlrenderer.h
              misc/freetype/imgui_freetype.h DESTINATION include)
install(EXPORT imguiTargets NAMESPACE imgui:: DESTINATION lib/cmake/imgui)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/imguiConfig.cmake
"include(CMakeFindDependencyMacro)
find_dependency(SDL2 CONFIG)
find_dependency(Freetype)
include(\${CMAKE_CURRENT_LIST_DIR}/imguiTargets.cmake)
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/imguiConfig.cmake DESTINATION lib/cmake/imgui)
EOF
  cmake_package "$src"
}

build_brotli() {
  local src
  src=$(fetch brotli)
  cmake_package "$src" -DBROTLI_DISABLE_TESTS=ON
  # Only the static libraries go in the folder the programs link from.
  rm -f "$PREFIX"/lib/libbrotli*.dll.a "$PREFIX"/bin/libbrotli*.dll "$PREFIX"/bin/brotli.exe
}

build_sqlite3() {
  local src
  src=$(fetch sqlite3)
  # The amalgamation is made by host tools (tclsh, lemon), then compiled for Windows.
  (cd "$src" && ./configure --disable-tcl >/dev/null && locked make -j"$JOBS" sqlite3.c >/dev/null)
  locked "$TRIPLE-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS5 -c "$src/sqlite3.c" \
    -o "$src/sqlite3.o"
  mkdir -p "$PREFIX/lib" "$PREFIX/include"
  rm -f "$PREFIX/lib/libsqlite3.a"
  "$TRIPLE-ar" rcs "$PREFIX/lib/libsqlite3.a" "$src/sqlite3.o"
  cp "$src/sqlite3.h" "$src/sqlite3ext.h" "$PREFIX/include/"
}

build_simdjson() {
  local src
  src=$(fetch simdjson)
  cmake_package "$src" -DSIMDJSON_DEVELOPER_MODE=OFF
}

build_openssl() {
  local src
  src=$(fetch openssl)
  # Static libraries only: no programs, tests, engines or loadable modules.
  (cd "$src" &&
    CC=gcc-posix ./Configure mingw64 --cross-compile-prefix="$TRIPLE-" --prefix="$PREFIX" \
      --libdir=lib no-shared no-module no-engine no-tests no-legacy >/dev/null &&
    locked make -j"$JOBS" build_libs >/dev/null && make install_dev >/dev/null)
}

build_libsodium() {
  local src
  src=$(fetch libsodium)
  # The source package carries no configure script: Debian's build makes it with autoreconf.
  (cd "$src" && autoreconf -fi >/dev/null 2>&1 &&
    ./configure --host="$TRIPLE" CC="$TRIPLE-gcc-posix" --prefix="$PREFIX" --disable-shared \
      --enable-static --disable-pie >/dev/null &&
    locked make -j"$JOBS" >/dev/null && make install >/dev/null)
}

install_headers() {
  mkdir -p "$PREFIX/include" "$PREFIX/lib/cmake"
  # Boost: Asio and Beast are header-only; the headers are linked, not copied (they are large).
  ln -sfn /usr/include/boost "$PREFIX/include/boost"
  cp -a /usr/include/nlohmann "$PREFIX/include/"
  cp -a /usr/share/cmake/nlohmann_json "$PREFIX/lib/cmake/"
  cp -a /usr/include/stb "$PREFIX/include/"
  cp -a /usr/include/CLI "$PREFIX/include/"
  cp -a /usr/share/cmake/CLI11 "$PREFIX/lib/cmake/"
  # toml++ header-only (Debian builds it as a shared library; the headers are the same).
  cp -a /usr/include/toml++ "$PREFIX/include/"
  mkdir -p "$PREFIX/lib/cmake/tomlplusplus"
  cat >"$PREFIX/lib/cmake/tomlplusplus/tomlplusplusConfig.cmake" <<'EOF'
if(NOT TARGET tomlplusplus::tomlplusplus)
  add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
  set_target_properties(tomlplusplus::tomlplusplus PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
endif()
EOF
}

step() {  # step <name> <function>: runs once per prefix, timed
  local name=$1 start
  if [ -f "$PREFIX/.stamps/$name" ]; then return; fi
  start=$(date +%s)
  "$2"
  log "$name: $(($(date +%s) - start)) s"
  touch "$PREFIX/.stamps/$name"
}

step headers install_headers
for p in "${SOURCES[@]}"; do
  step "$p" "build_$p"
  rm -rf "$WORK/src-$p"
done
rm -rf "$WORK"
touch "$PREFIX/.complete"
echo "$PREFIX" >&3
