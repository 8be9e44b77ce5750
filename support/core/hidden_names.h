// The hidden names beside a file that a run writes: the temporary that the
// file is written under until it is whole (".<name>-<process>-<n>.part"),
// and the name an earlier file is kept under until the new one is done
// (".<name>-<process>-<n>.kept"); and what runs that ended without their
// clean-up (killed, or the machine stopped) left under them.
#pragma once

#include <string>

// A name beside `target` that no other run uses: hidden, marked with this
// process and a count, ending in `suffix` (".part" or ".kept"; ".removed"
// for a removed file that is still open on Windows).
std::string hiddenNameBeside(const std::string& target, const char* suffix);

// Before a run writes `target`: what a run that no longer runs left beside
// it goes, as that run's own end would have done. Its temporaries are
// removed, and an earlier file that it kept aside is put back under
// `target` (one; should there be more, the others stay). The names of a run
// that still runs, this one among them, are left alone. Each directory is
// read once a run.
void clearWhatEndedRunsLeft(const std::string& target);
