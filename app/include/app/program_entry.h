// The entry of Zuvola and its process-wide data.
#pragma once

#include <string>

namespace zuvola {

// The program's version text: "" until the start-up routine sets it. Written once on the start-up thread before any
// other thread exists.
extern std::string ProgramVersion;

// The process's main routine: brings up the global data, writes the kit's library file when missing, runs the
// start-up routine and then keeps the hidden host form's messages going while it exists. Returns 0.
int ProgramEntry();

// Gives every global record and list its start value. Called once, before anything else of the program runs.
void AllocateGlobals();

// Releases everything the globals hold; runs once at the orderly end of the process.
void FreeGlobals();

}  // namespace zuvola
