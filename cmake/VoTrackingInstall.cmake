# `cmake --install` lays out a package a host builds against: the shared
# object with its version links, the public header, a pkg-config file and a
# CMake package with the imported target VoTracking::VoTracking.
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

function(votracking_install_package)
  set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/VoTracking)
  set(package_dir ${PROJECT_BINARY_DIR}/package)

  set_target_properties(VoTracking PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS VoTracking EXPORT VoTrackingTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # Libraries of this build that libVoTracking.so needs at run time (the
  # inference service library) go beside it, where its RUNPATH finds them. A
  # host does not compile against them: their include folders stay in the
  # build tree. One more joins the list here.
  foreach(needed votracking_inference)
    if(TARGET ${needed})
      get_target_property(imported ${needed} IMPORTED)
      if(NOT imported)
        get_target_property(includes ${needed} INTERFACE_INCLUDE_DIRECTORIES)
        if(includes)
          set(build_only "")
          foreach(dir IN LISTS includes)
            list(APPEND build_only "$<BUILD_INTERFACE:${dir}>")
          endforeach()
          set_target_properties(${needed} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${build_only}")
        endif()
        install(TARGETS ${needed} EXPORT VoTrackingTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
      endif()
    endif()
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/include/vo_tracking.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

  install(EXPORT VoTrackingTargets NAMESPACE VoTracking:: DESTINATION ${cmake_dir})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VoTrackingConfig.cmake.in
    ${package_dir}/VoTrackingConfig.cmake INSTALL_DESTINATION ${cmake_dir})
  write_basic_package_version_file(${package_dir}/VoTrackingConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${package_dir}/VoTrackingConfig.cmake ${package_dir}/VoTrackingConfigVersion.cmake
    DESTINATION ${cmake_dir})

  # The pkg-config file finds the prefix from its own place, so the package
  # can be installed under any prefix.
  file(RELATIVE_PATH VOTRACKING_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" VOTRACKING_PC_TO_PREFIX "${VOTRACKING_PC_TO_PREFIX}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VoTracking.pc.in ${package_dir}/VoTracking.pc @ONLY)
  install(FILES ${package_dir}/VoTracking.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# Deferred to the end of the configuration, when every library target exists.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL votracking_install_package)
