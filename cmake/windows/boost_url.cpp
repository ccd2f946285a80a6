// Boost.URL compiled into the Windows build from its own sources (Debian ships no MinGW build of it).
#include <boost/url/src.hpp>
