// qvx convert IN OUT [options], qvx convert IN... --out-dir DIR [options]: images re-encoded,
// scaled, faded or flipped through the plug-in's rows.
#include <unistd.h>

#include <cstdio>

#include "atomic_output.hpp"
#include "batch_runner.hpp"
#include "bundle_loading.hpp"
#include "commands.hpp"
#include "conversion.hpp"
#include "convert_options.hpp"
#include "signal_cleanup.hpp"
#include "worker_budget.hpp"

namespace qvx {
namespace {

int processor_count() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n < 1 ? 1 : static_cast<int>(n);
}

Status convert_one(const ConversionJob &job, const ConversionSettings &settings) {
  if (std::string problem = load_family_bundles(); !problem.empty()) return fail(problem);
  ConversionResult result = convert_file(job, settings);
  if (!result.note.empty()) say(result.note);
  return result.failure.empty() ? kSuccess : fail(result.failure);
}

}  // namespace

Status run_convert(const std::vector<std::string> &args) {
  Outcome<ConvertOptions> options = parse_convert_options(args);
  if (!options) return usage_error(options.error());
  Outcome<std::vector<ConversionJob>> jobs = plan_conversions(*options);
  if (!jobs) return usage_error(jobs.error());
  // A folder that cannot take the output is found before any image is worked on.
  std::string problem = options->out_dir.empty() ? check_output_folder(options->output)
                                                 : check_folder(options->out_dir);
  if (!problem.empty()) return fail(problem);
  if (!options->overwrite) {
    if (std::string replaced = inputs_replaced(*jobs); !replaced.empty()) return fail(replaced);
  }
  install_signal_cleanup();
  ConversionSettings settings = conversion_settings(*options);
  if (options->out_dir.empty()) return convert_one(jobs->front(), settings);
  bool asked = options->jobs > 0;
  WorkerPlan plan = workers_within_memory(asked ? options->jobs : processor_count(), asked, *jobs,
                                          options->max_input);
  if (!plan.note.empty()) std::fprintf(stderr, "qvx: %s\n", plan.note.c_str());
  return run_batch(*jobs, settings, plan.workers);
}

}  // namespace qvx
