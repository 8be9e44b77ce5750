// The usage text of tblpack.
#pragma once

// Prints the usage text on standard output and ends the run with status 2.
[[noreturn]] void printUsage(const char* name);
// The usage text alone, as "--help" shows it.
void printUsageText(const char* name);
