// Blocks of filtered rows deflated on the imaging pool. Each block filters, besides its own
// rows, the rows before it that hold the last 32 KiB of the data before its first byte (the
// dictionary), so blocks need nothing from each other; every block but the last ends with a
// sync flush, on a byte boundary, so that the raw deflate streams join end to end.
#include "codecs/png_idat.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "codecs/png_filter.hpp"
#include "imaging/parallel.hpp"

namespace imaging::codec {

namespace {

constexpr std::size_t kWindow = 32768;
constexpr std::size_t kChunkLimit = std::size_t(1) << 24;  // data bytes in one IDAT chunk

struct Block {
  std::int64_t first = 0;  // rows [first, end)
  std::int64_t end = 0;
  std::vector<std::uint8_t> deflated;
  uLong adler = 1;
  std::size_t length = 0;  // filtered bytes
  bool failed = false;
};

std::vector<Block> cut_into_blocks(const PngRows &rows) {
  const std::size_t line = rows.row_bytes + 1;
  const std::uint64_t total = std::uint64_t(line) * std::uint64_t(rows.height);
  std::int64_t per_block = rows.height;
  if (total > kPngParallelBytes) per_block = std::max<std::int64_t>(1, kPngBlockBytes / line);
  std::vector<Block> blocks;
  for (std::int64_t y = 0; y < rows.height; y += per_block) {
    Block b;
    b.first = y;
    b.end = std::min(rows.height, y + per_block);
    blocks.push_back(std::move(b));
  }
  return blocks;
}

// Rows [from, end) filtered, from the unfiltered row before `from` (zeros above the first).
std::vector<std::uint8_t> filtered_rows(const PngRows &rows, std::int64_t from, std::int64_t end) {
  const std::size_t n = rows.row_bytes;
  std::vector<std::uint8_t> out((n + 1) * std::size_t(end - from));
  std::vector<std::uint8_t> work(n * 4);
  std::uint8_t *above = work.data();
  std::uint8_t *row = above + n;
  std::uint8_t *scratch = row + n;
  if (from > 0) rows.fill(from - 1, above);
  for (std::int64_t y = from; y < end; ++y) {
    rows.fill(y, row);
    filter_png_row(row, above, n, rows.pixel_bytes, rows.filters, scratch,
                   out.data() + (n + 1) * std::size_t(y - from));
    std::swap(row, above);
  }
  return out;
}

int strategy_for(const PngRows &rows) {
  return rows.filters == kPngFilterNone ? Z_DEFAULT_STRATEGY : Z_FILTERED;
}

// Deflates all of `data` into block.deflated, ending with `flush`.
bool deflate_into(z_stream &z, const std::uint8_t *data, std::size_t size, int flush,
                  Block &block) {
  block.deflated.resize(deflateBound(&z, uLong(size)) + 64);
  z.next_in = const_cast<Bytef *>(data);
  z.avail_in = uInt(size);
  std::size_t written = 0;
  for (;;) {
    z.next_out = block.deflated.data() + written;
    z.avail_out = uInt(block.deflated.size() - written);
    const int status = deflate(&z, flush);
    written = block.deflated.size() - z.avail_out;
    if (status == Z_STREAM_END || (status == Z_OK && z.avail_in == 0 && z.avail_out > 0)) break;
    if (status != Z_OK && status != Z_BUF_ERROR) return false;
    block.deflated.resize(block.deflated.size() * 2);
  }
  block.deflated.resize(written);
  block.deflated.shrink_to_fit();  // the blocks wait together for the join
  return true;
}

void compress_block(const PngRows &rows, Block &block, bool last) {
  const std::size_t line = rows.row_bytes + 1;
  // Enough rows before the block to give the full window (or all there are).
  const std::int64_t history =
      std::min<std::int64_t>(block.first, std::int64_t((kWindow + line - 1) / line));
  const std::vector<std::uint8_t> data = filtered_rows(rows, block.first - history, block.end);
  const std::size_t before = line * std::size_t(history);
  block.length = data.size() - before;
  block.adler = adler32(1, data.data() + before, uInt(block.length));
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, strategy_for(rows)) != Z_OK) {
    block.failed = true;
    return;
  }
  const std::size_t dictionary = std::min(before, kWindow);
  bool ok = dictionary == 0 ||
            deflateSetDictionary(&z, data.data() + before - dictionary, uInt(dictionary)) == Z_OK;
  ok = ok &&
       deflate_into(z, data.data() + before, block.length, last ? Z_FINISH : Z_SYNC_FLUSH, block);
  deflateEnd(&z);
  block.failed = !ok;
}

void put_u32(std::uint8_t *p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

// One IDAT chunk of `head` then `body` then `tail` (any may be empty).
void append_chunk(EncodedBytes &out, const std::uint8_t *head, std::size_t head_size,
                  const std::uint8_t *body, std::size_t body_size, const std::uint8_t *tail,
                  std::size_t tail_size) {
  std::uint8_t frame[8];
  put_u32(frame, std::uint32_t(head_size + body_size + tail_size));
  std::memcpy(frame + 4, "IDAT", 4);
  out.append(frame, 8);
  uLong crc = crc32(0, frame + 4, 4);
  for (const auto &[bytes, size] :
       {std::pair{head, head_size}, std::pair{body, body_size}, std::pair{tail, tail_size}}) {
    if (size == 0) continue;
    out.append(bytes, size);
    crc = crc32(crc, bytes, uInt(size));
  }
  put_u32(frame, std::uint32_t(crc));
  out.append(frame, 4);
}

// The zlib header of a 32 KiB window at the default level, the blocks, and the Adler-32 of
// the whole, in chunks of at most kChunkLimit bytes.
void append_stream(const std::vector<Block> &blocks, EncodedBytes &out) {
  static constexpr std::uint8_t kHeader[2] = {0x78, 0x9c};
  uLong adler = 1;
  for (const Block &b : blocks) adler = adler32_combine(adler, b.adler, z_off_t(b.length));
  std::uint8_t trailer[4];
  put_u32(trailer, std::uint32_t(adler));
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::vector<std::uint8_t> &d = blocks[i].deflated;
    const bool last = i + 1 == blocks.size();
    for (std::size_t at = 0; at < d.size(); at += kChunkLimit) {
      const std::size_t size = std::min(kChunkLimit, d.size() - at);
      const bool first_piece = i == 0 && at == 0;
      const bool last_piece = last && at + size == d.size();
      append_chunk(out, kHeader, first_piece ? 2 : 0, d.data() + at, size, trailer,
                   last_piece ? 4 : 0);
    }
  }
}

}  // namespace

bool append_png_idat(const PngRows &rows, EncodedBytes &out) {
  try {
    std::vector<Block> blocks = cut_into_blocks(rows);
    parallel_for(blocks.size(),
                 [&](std::size_t i) { compress_block(rows, blocks[i], i + 1 == blocks.size()); });
    for (const Block &b : blocks) {
      if (b.failed) return false;
    }
    append_stream(blocks, out);
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

}  // namespace imaging::codec
