// Copies one resource of the ROM image into an output file, every byte
// complemented on the way.
#pragma once

#include <cstdio>

#include "tables.h"

// Writes the record's resource at the current position of `out`. An empty
// record writes nothing; any disagreement with the table ends the run.
void extract_resource(FILE* image, FILE* out, const ResourceRecord* record);
