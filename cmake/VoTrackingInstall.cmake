# `cmake --install` lays out a package a host builds against: the shared
# object with its version links, the public header, a pkg-config file and a
# CMake package with the imported target VoTracking::VoTracking; and a
# default control file in the device folder, so that an installed library
# tracks rather than staying switched off.
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

function(votracking_install_package)
  set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/VoTracking)
  set(package_dir ${PROJECT_BINARY_DIR}/package)

  set_target_properties(VoTracking PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS VoTracking EXPORT VoTrackingTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/include/vo_tracking.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

  # The device folder's control file is the device's own once it is there:
  # the default goes in only where none is.
  # A relative folder lies under the prefix given at installation.
  if(IS_ABSOLUTE "${VOTRACKING_ETC_INSTALL_DIR}")
    set(etc_dir "${VOTRACKING_ETC_INSTALL_DIR}")
  else()
    set(etc_dir "\${CMAKE_INSTALL_PREFIX}/${VOTRACKING_ETC_INSTALL_DIR}")
  endif()
  set(control_file ${etc_dir}/VoTrackingConfig.xml)
  install(CODE "
    if(EXISTS \"\$ENV{DESTDIR}${control_file}\")
      message(STATUS \"Kept: \$ENV{DESTDIR}${control_file}\")
    else()
      file(INSTALL DESTINATION \"${etc_dir}\" TYPE FILE FILES \"${PROJECT_SOURCE_DIR}/etc/VoTrackingConfig.xml\")
    endif()")

  install(EXPORT VoTrackingTargets NAMESPACE VoTracking:: DESTINATION ${cmake_dir})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VoTrackingConfig.cmake.in
    ${package_dir}/VoTrackingConfig.cmake INSTALL_DESTINATION ${cmake_dir})
  write_basic_package_version_file(${package_dir}/VoTrackingConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${package_dir}/VoTrackingConfig.cmake ${package_dir}/VoTrackingConfigVersion.cmake
    DESTINATION ${cmake_dir})

  # The pkg-config file finds the prefix from its own place, so the package
  # can be installed under any prefix. Its link flags record the library's
  # folder in the program, which then starts without a loader path of its own
  # wherever the package lies.
  file(RELATIVE_PATH VOTRACKING_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" VOTRACKING_PC_TO_PREFIX "${VOTRACKING_PC_TO_PREFIX}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VoTracking.pc.in ${package_dir}/VoTracking.pc @ONLY)
  install(FILES ${package_dir}/VoTracking.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# Deferred to the end of the configuration, when every library target exists.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL votracking_install_package)
