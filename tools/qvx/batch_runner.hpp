// Batches of "qvx convert --out-dir": the plug-in is single-threaded by design, so a batch
// scales by processes. Worker processes are forked once the command line has been checked,
// before any bundle is loaded; each loads the bundles itself and takes the next unclaimed
// input from a counter in shared memory until none is left, so fast and slow files spread
// over the workers by themselves. Workers send one line per file through a pipe to the
// parent, which alone writes to the terminal: the failure lines and the progress line.
#pragma once

#include <vector>

#include "commands.hpp"
#include "conversion.hpp"
#include "convert_options.hpp"

namespace qvx {

// Converts every job with up to `workers` processes; kFailure when any file failed, each
// failure reported on a line of its own.
Status run_batch(const std::vector<ConversionJob> &jobs, const ConversionSettings &settings,
                 int workers);

}  // namespace qvx
