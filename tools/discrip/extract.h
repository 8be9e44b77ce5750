// Copies one resource of the CD track image into an output file as a block
// with a 4-byte size and a 2-letter tag.
#pragma once

#include <cstdio>

#include "tables.h"

// Writes the record's resource at the current position of `out`. An empty
// record writes nothing. A header that disagrees with the table is reported
// and the resource is still written, as long as the image says.
void extract_resource(FILE* image, FILE* out, const ResourceRecord* record);
