# The Windows cross build (cmake/mingw-w64-x86_64.cmake): every native area, the program velkor-desktop.exe
# with its Win32 window, and the tests, run under Wine by scripts/windows-tests. Debian has no MinGW builds of
# GTest or Boost.URL, so both are compiled here from the sources Debian ships for the build machine.
set(VELKOR_BUILD_SHELL ON CACHE BOOL "" FORCE)
set(VELKOR_BUILD_BENCH OFF CACHE BOOL "" FORCE)
# The areas that build for Windows, and the test folders that run under Wine: the Windows seams' own and the
# areas' suites (their Linux-only tests skipped by name).
set(VELKOR_WINDOWS_AREAS base records platform net core projects java_runtime gradle_diagnostics build updater shell
  main)
set(VELKOR_WINDOWS_TEST_AREAS base records platform_windows net core projects java_runtime gradle_diagnostics build
  updater shell main)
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

# RE2, brotli, libcurl and libarchive: cross-built from Debian's sources by scripts/windows-third-party, which
# prints the prefixes that VELKOR_WINDOWS_THIRD_PARTY lists. Their pkg-config files are read with --static, so
# that the static libraries bring the Windows libraries they need (Schannel's, the sockets', CNG).
set(VELKOR_WINDOWS_THIRD_PARTY "" CACHE STRING "Prefixes of the cross-built third-party libraries")
if(NOT VELKOR_WINDOWS_THIRD_PARTY)
  message(FATAL_ERROR "VELKOR_WINDOWS_THIRD_PARTY is empty: configure through scripts/windows-tests, which "
    "runs scripts/windows-third-party")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${VELKOR_WINDOWS_THIRD_PARTY})
set(_velkor_pc_dirs "")
foreach(prefix ${VELKOR_WINDOWS_THIRD_PARTY})
  list(APPEND _velkor_pc_dirs ${prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" _velkor_pc_dirs "${_velkor_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_velkor_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static)
# The static libcurl: its header must not declare the functions as DLL imports. The .pc file that curl's
# CMake writes names zlib's archive by path and -lpthread, which would put the former before the objects and
# the import library of the latter beside the static one, so the target links the Windows libraries by name.
add_compile_definitions(CURL_STATICLIB)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET GLOBAL libcurl)
set_target_properties(PkgConfig::CURL PROPERTIES INTERFACE_LINK_OPTIONS ""
  INTERFACE_LINK_LIBRARIES "${CURL_LIBDIR}/libcurl.a;z;ws2_32;crypt32;bcrypt;secur32;advapi32;winmm")
pkg_check_modules(VELKOR_LIBARCHIVE REQUIRED IMPORTED_TARGET GLOBAL libarchive)
# Its -lz would be found as zlib's DLL import library, whose symbols clash with the static zlib that libcurl
# brings in the same program: both take zlib by name, so that -static picks the static one.
set(_velkor_libarchive_libraries ${VELKOR_LIBARCHIVE_LINK_LIBRARIES})
list(FILTER _velkor_libarchive_libraries EXCLUDE REGEX "/libz\\.dll\\.a$")
set_target_properties(PkgConfig::VELKOR_LIBARCHIVE PROPERTIES
  INTERFACE_LINK_LIBRARIES "${_velkor_libarchive_libraries};z")
add_library(LibArchive::LibArchive ALIAS PkgConfig::VELKOR_LIBARCHIVE)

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
