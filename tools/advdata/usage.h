// The usage text of advdata.
#pragma once

void printUsageText(const char* invokedName);

// Prints the usage text on standard error; the status of bad usage (2).
int badUsage();
