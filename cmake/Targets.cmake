# Settings every target of ours gets, applied once after all of them are
# defined (third-party targets are imported and never touched):
#
# - Warnings, per target. SKYHOP_WERROR turns them into errors (the debug
#   preset, and so CI, has it on).
# - Include roots of its own. A library under engine/<module>/ or
#   game/<module>/ sees its own folder as "engine/<module>/..." and what it
#   links to, nothing else: an engine file that includes a game header, or a
#   module that uses another without linking it, does not compile. The roots
#   are folders of symbolic links under the build tree, so the include lines
#   keep their full "engine/core/world.h" form. Tests, benchmarks and the app
#   see their own tree beside what they link.
# - Batches: the libraries and the test suites compile eight files per
#   translation unit, so their shared headers and the json and GoogleTest
#   templates are built once per batch (a full build takes well under half
#   the processor time). Two files of one target therefore can't both define
#   the same name in an anonymous namespace.

option(SKYHOP_WERROR "Treat compiler warnings as errors" OFF)
option(SKYHOP_UNITY_BUILD "Compile the libraries and the test suites in batches of files" ON)

set(SKYHOP_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

function(skyhop_collect_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    skyhop_collect_targets(${sub} nested)
    list(APPEND found ${nested})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The folder of source a target may include from: engine/<module>,
# game/<module> or app for code; the whole tree for tests/ and bench/.
function(skyhop_module_folder target out)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  string(REGEX MATCH "^(engine|game)/[^/]+" module "${rel}")
  if(NOT module)
    string(REGEX MATCH "^[^/]+" module "${rel}")
  endif()
  set(${out} ${module} PARENT_SCOPE)
endfunction()

function(skyhop_give_include_root target)
  skyhop_module_folder(${target} module)
  if(NOT module)
    return()
  endif()
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  get_filename_component(parent ${root}/${module} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${module})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${module} ${root}/${module} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

function(skyhop_configure_targets)
  skyhop_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    target_compile_options(${target} PRIVATE ${SKYHOP_WARNINGS} $<$<BOOL:${SKYHOP_WERROR}>:-Werror>)
    skyhop_give_include_root(${target})
    skyhop_module_folder(${target} module)
    if(SKYHOP_UNITY_BUILD AND module MATCHES "^(engine/|game/|tests$)")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      # GCC takes a batched source for a header and warns that a coroutine's
      # frame holds a type of its own file's anonymous namespace.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()
