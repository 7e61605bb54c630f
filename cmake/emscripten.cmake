# Builds the tool for the browser with Debian's emscripten (apt-get install
# emscripten): its own toolchain file, and the one thing it needs from us.
if(NOT DEFINED D88CUT_EMSCRIPTEN_ROOT)
  set(D88CUT_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
include(${D88CUT_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# emcc's optimising link runs node scripts that need acorn and terser, which
# Debian keeps in /usr/share/nodejs, outside node's own search path.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# Release builds only (the wasm preset): the debug runtime's assertions
# reject the AT_EACCESS flag of the tool's faccessat, which release builds
# pass over (the in-memory file system has one user).
