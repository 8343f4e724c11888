# `cmake --install` lays out a package a host builds against: the shared
# object with its version links, the public header, a pkg-config file and a
# CMake package with the imported target VoTracking::VoTracking.
include(CMakePackageConfigHelpers)

# The shared objects of the package. A library that libVoTracking.so needs at
# run time (a host build's inference stand-in) joins the list here; it is
# installed beside libVoTracking.so, which finds it through its RUNPATH.
set(VOTRACKING_INSTALL_LIBRARIES VoTracking)
if(TARGET votracking_inference)
  list(APPEND VOTRACKING_INSTALL_LIBRARIES votracking_inference)
endif()

set(VOTRACKING_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VoTracking)

set_target_properties(VoTracking PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${VOTRACKING_INSTALL_LIBRARIES} EXPORT VoTrackingTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vo_tracking.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT VoTrackingTargets NAMESPACE VoTracking:: DESTINATION ${VOTRACKING_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VoTrackingConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/VoTrackingConfig.cmake INSTALL_DESTINATION ${VOTRACKING_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/VoTrackingConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/VoTrackingConfig.cmake
  ${PROJECT_BINARY_DIR}/package/VoTrackingConfigVersion.cmake DESTINATION ${VOTRACKING_CMAKE_DIR})

# The pkg-config file finds the prefix from its own place, so the package can
# be installed under any prefix.
file(RELATIVE_PATH VOTRACKING_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" VOTRACKING_PC_TO_PREFIX "${VOTRACKING_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/VoTracking.pc.in ${PROJECT_BINARY_DIR}/package/VoTracking.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/VoTracking.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
