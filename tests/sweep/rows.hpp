// The rows the sweep drives, each with the drive that makes what it needs, calls it once inside
// the window and frees everything again: every row of both class records (and the getter and
// setter of assignable rows apart), on an object holding each image and on an empty one; every
// method of the category on an NSImage of each image and on an empty one; and qvx's commands
// run as a process on each image.
#pragma once

#include <string>
#include <vector>

#include "driver.hpp"

namespace sweep {

// `images` are images of SweepImages() (images.hpp).
std::vector<Row> HostRows(const std::vector<std::string> &images);
std::vector<Row> CategoryRows(const std::vector<std::string> &images);
std::vector<Row> QvxRows(const std::vector<std::string> &images);
// Faults of qvx's commands found by the sweep and not mended yet.
std::vector<KnownFault> QvxKnownFaults();

}  // namespace sweep
