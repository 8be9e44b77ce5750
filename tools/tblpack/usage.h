// The usage text of tblpack.
#pragma once

// Prints the usage text on standard output and ends the run with status 2.
[[noreturn]] void printUsage(const char* name);
