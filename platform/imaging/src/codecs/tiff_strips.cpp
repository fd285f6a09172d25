// Groups of strips: the page's handle writes the first group row by row (so that it sets up
// its codec, and any tags the codec adds, as it always does); scratch files take the rest.
#include "codecs/tiff_strips.hpp"

#include <algorithm>
#include <new>
#include <vector>

#include "codecs/tiff_stream.hpp"
#include "imaging/parallel.hpp"

namespace imaging::codec {

namespace {

struct Group {
  std::int32_t first = 0;  // rows [first, end)
  std::int32_t end = 0;
  EncodedBytes file;  // the scratch file (groups after the first)
  std::vector<std::pair<std::uint64_t, std::uint64_t>> strips;  // offset and size in it
  bool ok = false;
};

std::vector<Group> cut_into_groups(const StripRows &rows) {
  const std::uint64_t strip_bytes = std::uint64_t(rows.rows_per_strip) * rows.row_bytes;
  const std::uint64_t strips_per_group =
      std::max<std::uint64_t>(1, kStripGroupBytes / std::max<std::uint64_t>(1, strip_bytes));
  const std::int64_t step = std::int64_t(strips_per_group * rows.rows_per_strip);
  std::vector<Group> groups;
  for (std::int64_t y = 0; y < rows.height; y += step) {
    Group g;
    g.first = std::int32_t(y);
    g.end = std::int32_t(std::min<std::int64_t>(rows.height, y + step));
    groups.push_back(std::move(g));
  }
  return groups;
}

bool write_rows(TIFF *tiff, const StripRows &rows, std::int32_t first, std::int32_t end) {
  std::vector<std::uint8_t> row(rows.row_bytes);
  for (std::int32_t y = first; y < end; ++y) {
    rows.row(y, row.data());
    if (TIFFWriteScanline(tiff, row.data(), std::uint32_t(y - first), 0) < 0) return false;
  }
  return TIFFFlushData(tiff) != 0;
}

// The group's strips compressed into a scratch file of its own.
void compress_group(const StripRows &rows, Group &g) {
  TiffMemory memory;
  memory.out = &g.file;
  TiffHandle scratch = open_tiff(memory, "w");
  if (scratch == nullptr) return;
  rows.set_tags(scratch.get(), g.end - g.first);
  TIFFSetField(scratch.get(), TIFFTAG_ROWSPERSTRIP, rows.rows_per_strip);
  if (!write_rows(scratch.get(), rows, g.first, g.end) || memory.failed) return;
  std::uint64_t *offsets = nullptr;
  std::uint64_t *sizes = nullptr;
  if (TIFFGetField(scratch.get(), TIFFTAG_STRIPOFFSETS, &offsets) == 0 ||
      TIFFGetField(scratch.get(), TIFFTAG_STRIPBYTECOUNTS, &sizes) == 0)
    return;
  const std::uint32_t count = TIFFNumberOfStrips(scratch.get());
  for (std::uint32_t s = 0; s < count; ++s) {
    if (offsets[s] + sizes[s] > g.file.size()) return;
    g.strips.emplace_back(offsets[s], sizes[s]);
  }
  g.ok = true;
}

}  // namespace

bool write_strips(TIFF *tiff, const StripRows &rows) {
  std::vector<Group> groups;
  try {
    groups = cut_into_groups(rows);
    parallel_for(groups.size(), [&](std::size_t i) {
      if (i == 0) {
        groups[0].ok = write_rows(tiff, rows, groups[0].first, groups[0].end);
      } else {
        compress_group(rows, groups[i]);
      }
    });
  } catch (const std::bad_alloc &) {
    return false;
  }
  std::uint32_t strip =
      TIFFComputeStrip(tiff, std::uint32_t(groups.empty() ? 0 : groups[0].end), 0);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!groups[i].ok) return false;
    if (i == 0) continue;
    for (const auto &[offset, size] : groups[i].strips) {
      if (TIFFWriteRawStrip(tiff, strip++, groups[i].file.data() + offset, tmsize_t(size)) < 0)
        return false;
    }
    groups[i].file.clear();
  }
  return true;
}

}  // namespace imaging::codec
