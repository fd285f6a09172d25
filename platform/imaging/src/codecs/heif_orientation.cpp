// The orientation code of a HEIF item's rotation (irot) and mirroring (imir) properties, read
// from the file's boxes: meta holds iprp, whose ipco lists the properties and whose ipma says
// which of them, in which order, belong to each item. libheif applies them in that order when
// it decodes; the code is the EXIF one whose turning and flipping give the same picture.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "codecs/heif.hpp"

namespace imaging::codec {
namespace {

// A box: its four-character type and its payload, inside the bytes it came from.
struct Box {
  std::string_view type;
  const std::uint8_t *body = nullptr;
  std::uint64_t size = 0;
};

std::uint64_t big_endian(const std::uint8_t *p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// The boxes that follow one another in `size` bytes; reading stops at the first box that does
// not fit.
class BoxList {
 public:
  BoxList(const std::uint8_t *data, std::uint64_t size) : data_(data), size_(size) {}

  std::optional<Box> next() {
    if (size_ - at_ < 8) return std::nullopt;
    const std::uint8_t *head = data_ + at_;
    std::uint64_t length = big_endian(head, 4);
    std::uint64_t header = 8;
    if (length == 1) {
      if (size_ - at_ < 16) return std::nullopt;
      length = big_endian(head + 8, 8);
      header = 16;
    } else if (length == 0) {
      length = size_ - at_;
    }
    if (length < header || length > size_ - at_) return std::nullopt;
    at_ += length;
    return Box{{reinterpret_cast<const char *>(head + 4), 4}, head + header, length - header};
  }

  std::optional<Box> find(std::string_view type) {
    while (std::optional<Box> box = next()) {
      if (box->type == type) return box;
    }
    return std::nullopt;
  }

 private:
  const std::uint8_t *data_;
  std::uint64_t size_;
  std::uint64_t at_ = 0;
};

// Where a picture point goes: (x, y) becomes (xx x + xy y, yx x + yy y), y pointing down.
struct Turn {
  int xx, xy, yx, yy;
  bool operator==(const Turn &) const = default;
  Turn then(const Turn &t) const {
    return {t.xx * xx + t.xy * yx, t.xx * xy + t.xy * yy, t.yx * xx + t.yy * yx,
            t.yx * xy + t.yy * yy};
  }
};

// What each EXIF code does to the stored picture to show it upright, codes 1..8.
constexpr std::array<Turn, 8> kCodes = {{
    {1, 0, 0, 1},    // as stored
    {-1, 0, 0, 1},   // mirrored left to right
    {-1, 0, 0, -1},  // half a turn
    {1, 0, 0, -1},   // mirrored top to bottom
    {0, 1, 1, 0},    // transposed
    {0, -1, 1, 0},   // a quarter turn clockwise
    {0, -1, -1, 0},  // transversed
    {0, 1, -1, 0},   // a quarter turn anticlockwise
}};

// irot: angle × 90 degrees anticlockwise.
Turn rotation(const Box &irot) {
  Turn turn = kCodes[0];
  const int quarters = irot.size >= 1 ? irot.body[0] & 3 : 0;
  for (int i = 0; i < quarters; ++i) turn = turn.then(kCodes[7]);
  return turn;
}

// imir as libheif reads it: 0 exchanges top and bottom, 1 left and right.
Turn mirroring(const Box &imir) {
  const int mode = imir.size >= 1 ? imir.body[0] & 1 : 0;
  return mode == 1 ? kCodes[1] : kCodes[3];
}

// The ipco property indices (1-based) ipma gives `item`, in order; empty when it lists none.
std::vector<std::uint32_t> item_properties(const Box &ipma, std::uint32_t item) {
  std::vector<std::uint32_t> indices;
  if (ipma.size < 8) return indices;
  const int version = ipma.body[0];
  const bool wide_index = (ipma.body[3] & 1) != 0;
  const std::uint64_t entries = big_endian(ipma.body + 4, 4);
  const int id_bytes = version < 1 ? 2 : 4;
  const int index_bytes = wide_index ? 2 : 1;
  std::uint64_t at = 8;
  for (std::uint64_t e = 0; e < entries; ++e) {
    if (ipma.size - at < std::uint64_t(id_bytes) + 1) break;
    const std::uint64_t id = big_endian(ipma.body + at, id_bytes);
    const int count = ipma.body[at + id_bytes];
    at += std::uint64_t(id_bytes) + 1;
    if (ipma.size - at < std::uint64_t(count) * index_bytes) break;
    if (id == item) {
      for (int i = 0; i < count; ++i) {
        const std::uint64_t v =
            big_endian(ipma.body + at + std::uint64_t(i) * index_bytes, index_bytes);
        indices.push_back(std::uint32_t(v & (wide_index ? 0x7fff : 0x7f)));
      }
      break;
    }
    at += std::uint64_t(count) * index_bytes;
  }
  return indices;
}

// The ipco property at a 1-based index.
std::optional<Box> property_at(const Box &ipco, std::uint32_t index) {
  if (index == 0) return std::nullopt;
  BoxList properties(ipco.body, ipco.size);
  std::optional<Box> box;
  for (std::uint32_t i = 0; i < index; ++i) {
    box = properties.next();
    if (!box) return std::nullopt;
  }
  return box;
}

}  // namespace

int heif_item_orientation(const std::uint8_t *bytes, std::size_t size, std::uint32_t item) {
  BoxList top(bytes, size);
  const std::optional<Box> meta = top.find("meta");
  if (!meta || meta->size < 4) return 1;
  BoxList in_meta(meta->body + 4, meta->size - 4);  // after the full box's version and flags
  const std::optional<Box> iprp = in_meta.find("iprp");
  if (!iprp) return 1;
  const std::optional<Box> ipco = BoxList(iprp->body, iprp->size).find("ipco");
  const std::optional<Box> ipma = BoxList(iprp->body, iprp->size).find("ipma");
  if (!ipco || !ipma) return 1;
  Turn turn = kCodes[0];
  for (std::uint32_t index : item_properties(*ipma, item)) {
    const std::optional<Box> property = property_at(*ipco, index);
    if (!property) continue;
    if (property->type == "irot") turn = turn.then(rotation(*property));
    if (property->type == "imir") turn = turn.then(mirroring(*property));
  }
  for (int code = 1; code <= 8; ++code) {
    if (kCodes[std::size_t(code - 1)] == turn) return code;
  }
  return 1;
}

}  // namespace imaging::codec
