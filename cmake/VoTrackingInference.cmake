include(GNUInstallDirs)

# The inference service the neural trackers run on, as its own shared library
# `votracking_inference`: the host stand-in that runs ONNX models with OpenCV's
# DNN module (standin), the device's own service (device), or a stub whose
# GetInstance reports the service unavailable (none).

set(VOTRACKING_INFERENCE standin CACHE STRING "Inference service: standin, device or none")
set_property(CACHE VOTRACKING_INFERENCE PROPERTY STRINGS standin device none)
set(VOTRACKING_INFERENCE_DEVICE_LIBRARY "" CACHE FILEPATH
    "The device's inference service library (VOTRACKING_INFERENCE=device)")

# The interface version of the inference service library, apart from the
# library's own: it changes only when the service's operations do.
set(VOTRACKING_INFERENCE_VERSION 1.0.0)
set(VOTRACKING_INFERENCE_SOVERSION 1)

set(VOTRACKING_MODELS_DIR ${PROJECT_SOURCE_DIR}/models)
set(VOTRACKING_MODEL_FILES
    ${VOTRACKING_MODELS_DIR}/SiamDW_127.om
    ${VOTRACKING_MODELS_DIR}/SiamDW_198.om
    ${VOTRACKING_MODELS_DIR}/fear_aipp.omc)

# The service writes its log lines under the library's label through its own
# copy of the log source.
set(VOTRACKING_INFERENCE_LOG_SOURCE ${PROJECT_SOURCE_DIR}/platform/vo_log.cpp)

if(VOTRACKING_INFERENCE STREQUAL "standin")
  find_package(OpenCV REQUIRED COMPONENTS core dnn)
  file(GLOB VOTRACKING_STANDIN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/inference/standin/*.cpp)
  add_library(votracking_inference SHARED ${VOTRACKING_STANDIN_SOURCES} ${VOTRACKING_INFERENCE_LOG_SOURCE})
  target_include_directories(votracking_inference PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(votracking_inference PRIVATE ${OpenCV_LIBS} Threads::Threads)
elseif(VOTRACKING_INFERENCE STREQUAL "none")
  add_library(votracking_inference SHARED
    ${PROJECT_SOURCE_DIR}/platform/inference/unavailable/ai_model_manager_proxy_unavailable.cpp
    ${VOTRACKING_INFERENCE_LOG_SOURCE})
elseif(VOTRACKING_INFERENCE STREQUAL "device")
  if(NOT VOTRACKING_INFERENCE_DEVICE_LIBRARY)
    message(FATAL_ERROR "VOTRACKING_INFERENCE=device needs VOTRACKING_INFERENCE_DEVICE_LIBRARY")
  endif()
  add_library(votracking_inference SHARED IMPORTED GLOBAL)
  set_target_properties(votracking_inference PROPERTIES IMPORTED_LOCATION ${VOTRACKING_INFERENCE_DEVICE_LIBRARY})
else()
  message(FATAL_ERROR "VOTRACKING_INFERENCE must be standin, device or none, not '${VOTRACKING_INFERENCE}'")
endif()

if(NOT VOTRACKING_INFERENCE STREQUAL "device")
  target_include_directories(votracking_inference PUBLIC ${PROJECT_SOURCE_DIR}/platform)
  target_compile_options(votracking_inference PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  # A versioned soname of its own: libVoTracking.so records
  # libvotracking_inference.so.1, which a device may fill with its own service
  # of the same interface. The package installs it beside libVoTracking.so,
  # where the library's RUNPATH ($ORIGIN) finds it; no host links it, so the
  # development link is left out.
  set_target_properties(votracking_inference PROPERTIES POSITION_INDEPENDENT_CODE ON
    VERSION ${VOTRACKING_INFERENCE_VERSION} SOVERSION ${VOTRACKING_INFERENCE_SOVERSION})
  install(TARGETS votracking_inference LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)
else()
  target_include_directories(votracking_inference INTERFACE ${PROJECT_SOURCE_DIR}/platform)
endif()

# votracking_copy_models(<target> <dir>): the model files are copied into dir
# before target is built, and again whenever one of them changes.
function(votracking_copy_models target dir)
  set(copies)
  foreach(model ${VOTRACKING_MODEL_FILES})
    get_filename_component(name ${model} NAME)
    add_custom_command(OUTPUT ${dir}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${model} ${dir}/${name}
      DEPENDS ${model}
      VERBATIM)
    list(APPEND copies ${dir}/${name})
  endforeach()
  add_custom_target(${target}_models ALL DEPENDS ${copies})
  add_dependencies(${target} ${target}_models)
endfunction()

install(FILES ${VOTRACKING_MODEL_FILES} DESTINATION ${VOTRACKING_ETC_INSTALL_DIR})
