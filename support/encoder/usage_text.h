// The usage text shared by the encoding tools whose options are those of the
// front end, with a leading blank on every option line.
#pragma once

// Prints the text from the "Usage:" line (usageFormat, with the tool's name
// for its %s) to the VBR note. Does not end the process.
void printEncoderUsageText(const char* name, const char* usageFormat);
