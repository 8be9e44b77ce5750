// The usage text of tblpack.
#pragma once

// The usage text, as "--help" shows it and bad usage ends with.
void printUsageText(const char* name);
