# The fuzz harness, with the software accelerator it hands the library, for
# the fuzz targets and for the unit tests that replay the saved inputs. The
# accelerator's source is compiled in directly: builds without the tools have
# no target for it.
function(votracking_add_fuzz_harness target)
  file(GLOB harness_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/harness/*.cpp)
  target_sources(${target} PRIVATE ${harness_sources} ${PROJECT_SOURCE_DIR}/tools/soft_aiv/soft_aiv_context.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_SOURCE_DIR}/tools/soft_aiv)
  target_compile_definitions(${target} PRIVATE VOTRACKING_FUZZ_MODELS_DIR="${PROJECT_SOURCE_DIR}/models")
endfunction()
