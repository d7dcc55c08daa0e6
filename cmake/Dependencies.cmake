# Every third-party library the project uses, found once for all targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG QUIET)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Bullet's own CMake config uses relative paths on Debian; its .pc file is reliable.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
add_library(recast_detour INTERFACE)
target_include_directories(recast_detour SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(recast_detour INTERFACE ${DETOUR_LIBRARY} ${RECAST_LIBRARY})

if(SKYHOP_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SKYHOP_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Source file of the shipped font, used by the text code even headless.
set(SKYHOP_ASSETS_DIR "${CMAKE_SOURCE_DIR}/assets")
