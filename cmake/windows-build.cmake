# The Windows cross build (cmake/mingw-w64-x86_64.cmake): the native libraries that need no window and their
# tests, run under Wine by scripts/windows-tests. Debian has no MinGW builds of GTest or Boost.URL, so both
# are compiled here from the sources Debian ships for the build machine.
set(VELKOR_BUILD_SHELL OFF CACHE BOOL "" FORCE)
set(VELKOR_BUILD_BENCH OFF CACHE BOOL "" FORCE)
# The areas that build for Windows today, and the test folders that run under Wine: the pure suites, the
# Windows seams' own, and the core and projects suites (their Linux-only tests skipped by name).
set(VELKOR_WINDOWS_AREAS base records platform core projects)
set(VELKOR_WINDOWS_TEST_AREAS base records platform_windows core projects)
# Test lists are read when ctest runs (under the emulator), never by running a .exe during the build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
# Static runtime libraries: the test programs run without MinGW's DLLs beside them.
add_link_options(-static -static-libgcc -static-libstdc++)

# Third-party headers without /usr/include itself, whose glibc headers would shadow MinGW's.
set(_velkor_win_include ${CMAKE_BINARY_DIR}/third-party-include)
file(MAKE_DIRECTORY ${_velkor_win_include})
if(NOT EXISTS ${_velkor_win_include}/boost)
  file(CREATE_LINK /usr/include/boost ${_velkor_win_include}/boost SYMBOLIC)
endif()

add_library(velkor_boost_url STATIC ${CMAKE_CURRENT_LIST_DIR}/windows/boost_url.cpp)
target_include_directories(velkor_boost_url SYSTEM PUBLIC ${_velkor_win_include})
target_compile_definitions(velkor_boost_url PUBLIC BOOST_URL_NO_LIB BOOST_ALL_NO_LIB)
target_compile_options(velkor_boost_url PRIVATE -w)
add_library(Boost::url ALIAS velkor_boost_url)

if(VELKOR_BUILD_TESTS)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # googletest's own CMake defines the GTest:: names that the test folders link.
endif()
