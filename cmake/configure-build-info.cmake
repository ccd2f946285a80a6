# Writes base/build_info.h for a platform other than the build's own, by the same configure_file as
# src/base/CMakeLists.txt:
#   cmake -DVELKOR_VERSION=0.6.4 -DVELKOR_PLATFORM_NAME=windows -DOUT=<folder>/base/build_info.h -P <this file>
foreach(var VELKOR_VERSION VELKOR_PLATFORM_NAME OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "configure-build-info: ${var} is not set")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/../src/base/build_info.h.in ${OUT} @ONLY)
