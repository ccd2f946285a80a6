// The Windows program's entry: a window program (no console) with a wide entry point, linked with -municode.
// The command line is read where it is needed, wide (platform::current_instance_message), so nothing here
// needs the system's headers: the parameters are the entry's own types, unnamed.

#include "main/run_app.h"

extern "C" int __stdcall wWinMain(void* /*instance*/, void* /*previous*/, wchar_t* /*command_line*/, int /*show*/) {
  return velkor::app::run_app();
}
