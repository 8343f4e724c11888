# The library is compiled once into an object library; every shared object
# variant (the device build, and host builds that read their files from a
# folder of their own) and the static archive for the tests link those objects
# plus one copy of the device-directory source with its own directory.

file(GLOB_RECURSE VOTRACKING_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.cpp
     ${PROJECT_SOURCE_DIR}/platform/*.cpp)
list(FILTER VOTRACKING_SOURCES EXCLUDE REGEX ".*/platform/device_dir\\.cpp$")
# The inference service is a library of its own (cmake/VoTrackingInference.cmake).
list(FILTER VOTRACKING_SOURCES EXCLUDE REGEX ".*/platform/inference/.*")

set(VOTRACKING_PRIVATE_FLAGS -fvisibility=hidden -fvisibility-inlines-hidden -fno-exceptions -Wundef)

add_library(votracking_objects OBJECT ${VOTRACKING_SOURCES})
set_target_properties(votracking_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(votracking_objects PUBLIC
  ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/platform)
target_compile_definitions(votracking_objects PUBLIC VOTRACKING_BUILDING_LIBRARY
  VOTRACKING_FORCE_SCALAR=$<BOOL:${VOTRACKING_FORCE_SCALAR}>)
target_compile_options(votracking_objects PRIVATE ${VOTRACKING_PRIVATE_FLAGS})
target_link_libraries(votracking_objects PUBLIC PkgConfig::SAFEC tinyxml2::tinyxml2 Threads::Threads)
# The AVX form of the transform; FFTApply2d runs it only on CPUs with AVX. No
# FMA: fused multiply-adds would change its results.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/kcf/fft/fft_form_avx.cpp
    TARGET_DIRECTORY votracking_objects PROPERTIES COMPILE_OPTIONS -mavx)
endif()
# The sources that call code which may throw (the XML parser, the host's
# accelerator) catch it there.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/config/vo_tracking_config.cpp
  ${PROJECT_SOURCE_DIR}/src/kcf/tracker/aiv_request.cpp
  TARGET_DIRECTORY votracking_objects PROPERTIES COMPILE_OPTIONS -fexceptions)

# votracking_add_shared(<target> <output dir> <device dir>)
function(votracking_add_shared target outdir etcdir)
  add_library(${target} SHARED $<TARGET_OBJECTS:votracking_objects>
              ${PROJECT_SOURCE_DIR}/platform/device_dir.cpp)
  target_compile_definitions(${target} PRIVATE VOTRACKING_ETC_DIR="${etcdir}")
  target_compile_options(${target} PRIVATE ${VOTRACKING_PRIVATE_FLAGS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform)
  target_link_libraries(${target} PRIVATE PkgConfig::SAFEC tinyxml2::tinyxml2 Threads::Threads)
  # The inference service is linked by its file, not as a target: a host
  # never links it, it only has to lie beside the library at run time, so the
  # package's CMake target does not carry it.
  target_link_libraries(${target} PRIVATE $<TARGET_LINKER_FILE:votracking_inference>)
  add_dependencies(${target} votracking_inference)
  # A device directory inside the build tree gets the model files.
  cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${etcdir}" NORMALIZE etcdir_in_build)
  if(etcdir_in_build)
    votracking_copy_models(${target} ${etcdir})
  endif()
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/src/manager/exports.map -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME VoTracking
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    LIBRARY_OUTPUT_DIRECTORY ${outdir}
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/src/manager/exports.map)
  target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                             $<INSTALL_INTERFACE:include>)
endfunction()

votracking_add_shared(VoTracking ${PROJECT_BINARY_DIR} "${VOTRACKING_READ_DIR}")

# Static form of the same code for the tests and benchmarks, which reach the
# internal classes directly.
add_library(votracking_core STATIC $<TARGET_OBJECTS:votracking_objects>
            ${PROJECT_SOURCE_DIR}/platform/device_dir.cpp)
target_compile_definitions(votracking_core PRIVATE VOTRACKING_ETC_DIR="${VOTRACKING_READ_DIR}")
target_link_libraries(votracking_core PUBLIC votracking_objects votracking_inference)
