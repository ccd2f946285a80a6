# Writes base/build_info.h from src/base/build_info.h.in: included by src/base/CMakeLists.txt for the build's
# own platform, and run as a script for another one (scripts/check-windows-syntax):
#   cmake -DVELKOR_VERSION=0.6.4 -DVELKOR_PLATFORM_NAME=windows -DOUT=<folder>/base/build_info.h -P <this file>
foreach(var VELKOR_VERSION VELKOR_PLATFORM_NAME OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "configure-build-info: ${var} is not set")
  endif()
endforeach()
if(NOT VELKOR_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "configure-build-info: the version ${VELKOR_VERSION} is not major.minor.patch")
endif()
set(VELKOR_VERSION_MAJOR ${CMAKE_MATCH_1})
set(VELKOR_VERSION_MINOR ${CMAKE_MATCH_2})
set(VELKOR_VERSION_PATCH ${CMAKE_MATCH_3})
configure_file(${CMAKE_CURRENT_LIST_DIR}/../src/base/build_info.h.in ${OUT} @ONLY)
