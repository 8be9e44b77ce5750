// The usage text shared by the encoding tools whose options are those of the
// front end, with a leading blank on every option line.
#pragma once

// Prints the text from the "Usage:" line (usageFormat, with the tool's name
// for its %s) to the VBR note. Does not end the process.
void printEncoderUsageText(const char* name, const char* usageFormat);

// The options of every mode that the text above does not name, in its
// layout: each after `indent` ("" or " ").
void printEncoderMoreOptions(const char* indent);
