/*
 * Calls the plug-in's rows through the host on a small loaded PNG and turns each neutral answer
 * into a text naming the row. Every public function goes through Memo, so its probe runs once and
 * later callers get the stored text; an empty text means nothing blocks. The other probes load the
 * image first and, if that fails, return the loading reason instead of blaming their own rows.
 */
#include "row_probe.hpp"

#include <functional>
#include <map>
#include <vector>

#include "bundle_fixture.hpp"
#include "corpus_files.hpp"
#include "host/host.hpp"
#include "scratch_folder.hpp"

namespace tooltest {
namespace {

host::Host &Host() { return host::Host::instance(); }

// kProbeImage loaded as the tool loads it; empty when the row answered false.
host::Object ProbeImage() {
  qvxtest::LoadBundleOnce("QVXFamily.so");
  qvxtest::LoadBundleOnce("NSImageQVX.so");
  std::string bytes = qvxtest::ReadFile(qvxtest::CorpusPath(kProbeImage));
  host::Object image = Host().make("NSImageQVX");
  host::String data = host::String::bytes(bytes.data(), bytes.size());
  bool loaded = Host().call<bool>(image, "initWithData(data as string) as boolean", data);
  // Called after the rows in each probe, with its result ignored: a probe judges by the row's
  // answer alone.
  Host().take_exception();
  return loaded ? image : host::Object();
}

// One reason naming every row in `neutral`, or empty.
std::string Blocked(const std::vector<std::string> &neutral, const std::string &what) {
  // Callers pass whatever they collected, so an empty list has to mean "not blocked".
  if (neutral.empty()) return "";
  std::string rows;
  // The separator depends on whether `rows` is still empty: rows a and b become "a", "b", each in
  // its own quotes.
  for (const std::string &row : neutral) rows += (rows.empty() ? "\"" : ", \"") + row + "\"";
  return "blocked: " + rows + " still answered the neutral result for " + what +
         ": not available yet";
}

// Empty results are stored too, so a probe that found nothing is not repeated. The probe runs
// before its entry is inserted and may itself call Memo under another key, as the other probes do
// through LoadingBlocked; std::map keeps its entries in place through that.
std::string Memo(const std::string &key, const std::function<std::string()> &probe) {
  static std::map<std::string, std::string> found;
  auto it = found.find(key);
  if (it == found.end()) it = found.emplace(key, probe()).first;
  return it->second;
}

// Only rows whose right answer for the probe image is non-zero or non-empty can be judged this
// way. A row that rightly answers false for an opaque image would look the same as a neutral one.
std::vector<std::string> NeutralRepresentationRows(const host::Object &rep) {
  std::vector<std::string> neutral;
  for (const char *row :
       {"pixelsWide as integer", "pixelsHigh as integer", "bitsPerSample as integer"}) {
    if (Host().get<int32_t>(rep, row) == 0) neutral.push_back(row);
  }
  if (Host().get<host::String>(rep, "colorSpaceName as String").bytes().empty()) {
    neutral.push_back("colorSpaceName as String");
  }
  for (const char *row : {"width as double", "height as double"}) {
    // The class name is put in front because the image has rows with the same signatures, which
    // ProbePointSize reports without a prefix.
    if (Host().call<double>(rep, row) == 0) neutral.push_back(std::string("NSImageRepQVX ") + row);
  }
  return neutral;
}

// The count and the list are probed separately, so either can be named alone. The representation's
// rows are only tried when the list has an entry, which keeps at(0) in range.
std::string ProbeInfo() {
  host::Object image = ProbeImage();
  if (!image) return LoadingBlocked();
  std::vector<std::string> neutral;
  if (Host().call<int32_t>(image, "RepresentationsCount as Integer") == 0) {
    neutral.push_back("RepresentationsCount as Integer");
  }
  host::Array reps = Host().call<host::Array>(image, "representations as NSImageRepQVX()");
  if (reps.size() == 0) neutral.push_back("representations as NSImageRepQVX()");
  if (reps.size() > 0) {
    for (std::string row : NeutralRepresentationRows(reps.at(0))) neutral.push_back(row);
  }
  Host().take_exception();
  return Blocked(neutral, "a loaded 32x32 PNG");
}

// The probe image is 32 x 32 points, so a 0 from either row can only be the neutral result.
std::string ProbePointSize() {
  host::Object image = ProbeImage();
  if (!image) return LoadingBlocked();
  std::vector<std::string> neutral;
  for (const char *row : {"width as double", "height as double"}) {
    if (Host().call<double>(image, row) == 0) neutral.push_back(row);
  }
  Host().take_exception();
  return Blocked(neutral, "a loaded 32x32 PNG");
}

// Passes when the row returns any bytes at all; whether they form a good file is left to the
// tests.
std::string EncodedBy(const std::string &extension) {
  host::Object image = ProbeImage();
  if (!image) return LoadingBlocked();
  std::string row;
  host::String data;
  if (extension == "tif") {
    row = "TIFFRepresentationUsingCompression(comp as integer, factor as double) as String";
    data = Host().call<host::String>(image, row, int32_t{1}, 1.0);
  } else {
    // The rows here take no arguments, unlike the TIFF one, so they can share a call. An extension
    // outside the table makes at() throw std::out_of_range.
    static const std::map<std::string, std::string> kRows{{"png", "PNGRepresentation as String"},
                                                          {"jpg", "JPEGRepresentation as String"},
                                                          {"gif", "GIFRepresentation as String"},
                                                          {"bmp", "BMPRepresentation as String"}};
    row = kRows.at(extension);
    data = Host().call<host::String>(image, row);
  }
  Host().take_exception();
  return data.bytes().empty() ? Blocked({row}, "a loaded 32x32 PNG (encoding)") : "";
}

// Any kind other than "scale" and "fade" falls through to the row with five arguments. Only a nil
// result counts as blocked; the size and pixels of the new image are not looked at.
std::string TransformedBy(const std::string &kind) {
  host::Object image = ProbeImage();
  if (!image) return LoadingBlocked();
  std::string row;
  host::Object made;
  if (kind == "scale") {
    row = "imageByScalingToSize(width as double, height as double) as NSImageQVX";
    made = Host().call<host::Object>(image, row, 16.0, 8.0);
  } else if (kind == "fade") {
    row = "imageByFadingToFraction(fraction as double) as NSImageQVX";
    made = Host().call<host::Object>(image, row, 0.5);
  } else {
    row =
        "imageByScalingToSize(width as double, height as double, fraction as double, "
        "flip as boolean, proportionally as boolean) as NSImageQVX";
    // Asks for 16 x 8 from a square image, with fraction 1, flipping on and proportional scaling
    // off.
    made = Host().call<host::Object>(image, row, 16.0, 8.0, 1.0, true, false);
  }
  Host().take_exception();
  return made ? "" : Blocked({row}, "a loaded 32x32 PNG (transform)");
}

}  // namespace

// Loads the image once more for its own answer, since Memo keeps texts and not images.
std::string LoadingBlocked() {
  return Memo("load", [] {
    return ProbeImage() ? std::string()
                        : Blocked({"initWithData(data as string) as boolean"}, kProbeImage);
  });
}

std::string InfoBlocked() { return Memo("info", ProbeInfo); }

std::string PointSizeBlocked() { return Memo("point size", ProbePointSize); }

std::string EncodingBlocked(const std::string &extension) {
  // The prefix keeps each extension's result under its own key, such as "encode png". Capturing by
  // reference is fine because Memo calls the probe before it returns.
  return Memo("encode " + extension, [&] { return EncodedBy(extension); });
}

std::string TransformBlocked(const std::string &kind) {
  return Memo("transform " + kind, [&] { return TransformedBy(kind); });
}

}  // namespace tooltest
