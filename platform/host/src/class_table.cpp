// Registered classes. Class information is never freed: records, rows and objects refer to
// it for the life of the process, as the bundles that registered them stay loaded.
#include <deque>
#include <mutex>

#include "internal/classes.hpp"
#include "internal/diagnostics.hpp"
#include "internal/entries.hpp"

namespace host::detail {
namespace {

std::mutex table_mutex;
std::deque<ClassInfo> registered;  // a deque keeps every ClassInfo where it is
std::vector<std::string> refusals;
std::string registering_bundle;

const ClassInfo *find_locked(std::string_view name) {
  for (const ClassInfo &cls : registered) {
    if (same_name(cls.name, name)) return &cls;
  }
  return nullptr;
}

std::string refuse(std::string message) {
  refusals.push_back(message);
  return message;
}

}  // namespace

std::string register_class(REALclassDefinition *record) {
  Parsed<ClassInfo> info = read_class_record(record);
  std::lock_guard<std::mutex> lock(table_mutex);
  if (!info) return refuse(info.error());
  if (const ClassInfo *earlier = find_locked(info->name)) {
    std::string from = earlier->bundle.empty() ? "" : " by " + earlier->bundle;
    return refuse("class \"" + info->name + "\" refused: already registered" + from);
  }
  record->instanceDataOffset = REAL_INSTANCE_DATA_OFFSET;
  ClassInfo &cls = registered.emplace_back(*info);
  cls.words[4] = REAL_INSTANCE_DATA_OFFSET;
  cls.bundle = registering_bundle;
  return {};
}

const ClassInfo *find_class(std::string_view name) {
  std::lock_guard<std::mutex> lock(table_mutex);
  return find_locked(name);
}

std::vector<const ClassInfo *> all_classes() {
  std::lock_guard<std::mutex> lock(table_mutex);
  std::vector<const ClassInfo *> out;
  for (const ClassInfo &cls : registered) out.push_back(&cls);
  return out;
}

std::vector<std::string> registration_errors() {
  std::lock_guard<std::mutex> lock(table_mutex);
  return refusals;
}

void set_registering_bundle(const std::string &path) {
  std::lock_guard<std::mutex> lock(table_mutex);
  registering_bundle = path;
}

}  // namespace host::detail

namespace host::entries {

// The bundle learns nothing of a refusal (the entry gives nothing back); the message goes to
// standard error and to the registration errors of the C++ API.
void PluginRegisterClass(REALclassDefinition *record) {
  std::string problem = detail::register_class(record);
  if (!problem.empty()) detail::warn(problem);
}

}  // namespace host::entries
