// The fault-injection sweep: every row of both class records, every category method and every
// qvx command, driven on real images, survives every resource failure it can meet and every
// host entry missing (tests/sweep/driver.hpp says what is checked after each run).
//
// The environment picks what runs:
//   QVX_SWEEP=quick (the default) or full: the quick subset takes one image and leaves qvx's
//     commands to the full sweep; the full sweep takes every image and command.
//   QVX_SWEEP_SHARD=i/n: only the rows of shard i of n (every receiver of a row in one).
//   QVX_SWEEP_ROWS=text: only the rows whose name holds the text.
// Each row ends with one summary line on standard output, "sweep: NAME: ...: ok"; a last line
// names the declared sites that no swept row reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>

#include "driver.hpp"
#include "fault/fault.h"
#include "images.hpp"
#include "rows.hpp"

namespace sweep {
namespace {

std::string Setting(const char *name, const char *otherwise) {
  const char *value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

struct Shard {
  int index = 0, count = 1;
};

Shard ShardFromEnvironment() {
  Shard shard;
  const std::string text = Setting("QVX_SWEEP_SHARD", "0/1");
  if (std::sscanf(text.c_str(), "%d/%d", &shard.index, &shard.count) != 2 || shard.count < 1 ||
      shard.index < 0 || shard.index >= shard.count) {
    ADD_FAILURE() << "QVX_SWEEP_SHARD=" << text << " is not i/n with 0 <= i < n";
    return {};
  }
  return shard;
}

// Rows go to shards by their name without the receiver, so that every receiver of a row is
// swept in the same shard.
unsigned ShardKey(const std::string &name) {
  unsigned h = 2166136261u;  // FNV-1a
  for (char c : name.substr(0, name.find(" [")))
    h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// Found by the sweep and not mended yet (docs/testing.md lists them).
const std::vector<KnownFault> kKnownFaults = {};

// The declared sites that are not in `reached`, each after a space.
std::string UnreachedSites(const std::set<std::string> &reached) {
  int count = 0;
  const qvx_fault_site *sites = qvx_fault_sites(&count);
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (reached.count(sites[i].name) == 0) text += std::string(" ") + sites[i].name;
  }
  return text.empty() ? " none" : text;
}

TEST(FaultSweep, EveryRowSurvivesEveryFailureAndEveryMissingEntry) {
  const bool full = Setting("QVX_SWEEP", "quick") == "full";
  const Shard shard = ShardFromEnvironment();
  const std::string only = Setting("QVX_SWEEP_ROWS", "");
  const std::vector<std::string> images = SweepImages(full);
  std::vector<Row> rows = HostRows(images);
  for (Row &row : CategoryRows(images)) rows.push_back(std::move(row));
  if (full) {
    for (Row &row : QvxRows(images)) rows.push_back(std::move(row));
  }
  ASSERT_GT(rows.size(), 50u);
  Scope scope;
  scope.entries = EveryEntryGroup();
  scope.known = kKnownFaults;
  if (full) {
    for (KnownFault &fault : QvxKnownFaults()) scope.known.push_back(std::move(fault));
  }
  const std::vector<KnownFault> &known_faults = scope.known;
  std::vector<bool> applicable(known_faults.size()), seen(known_faults.size());
  int swept = 0;
  std::set<std::string> reached;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (int(ShardKey(rows[i].name) % unsigned(shard.count)) != shard.index) continue;
    if (!only.empty() && rows[i].name.find(only) == std::string::npos) continue;
    const Report report = SweepRow(rows[i], scope);
    ++swept;
    for (std::size_t k = 0; k < known_faults.size(); ++k) {
      const KnownFault &known = known_faults[k];
      if (known.matches(rows[i].name) && std::find(report.reached.begin(), report.reached.end(),
                                                   known.site) != report.reached.end()) {
        applicable[k] = true;
      }
    }
    for (std::size_t k : report.known_seen) seen[k] = true;
    reached.insert(report.reached.begin(), report.reached.end());
    std::cout << "sweep: " << report.summary() << std::endl;
    for (const std::string &fault : report.faults) ADD_FAILURE() << report.row << ": " << fault;
    if (report.more_faults > 0) {
      ADD_FAILURE() << report.row << ": " << report.more_faults << " more faults";
    }
  }
  EXPECT_GT(swept, 0) << "no row in this shard";
  std::cout << "sweep: sites no row reached:" << UnreachedSites(reached) << std::endl;
  for (std::size_t k = 0; k < known_faults.size(); ++k) {
    EXPECT_TRUE(seen[k] || !applicable[k])
        << "the known fault \"" << known_faults[k].why << "\" (" << known_faults[k].row << ", "
        << known_faults[k].site << ") no longer shows: take it off the list";
  }
}

}  // namespace
}  // namespace sweep
