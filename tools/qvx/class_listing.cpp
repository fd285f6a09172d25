/*
 * Prints one registered class as text from the ClassInfo the host built. print_class writes the
 * heading, then calls one printer per section in a fixed order. The record section takes raw
 * 32-bit words and spells each by the kind its row in kWords gives, while the other sections take
 * rows the host has parsed. Record words and property accessors share function_text, which finds
 * the file and symbol of a code address through dladdr, so the bundles must still be loaded while
 * a class is listed.
 */
#include "class_listing.hpp"

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <string>

namespace qvx {
namespace {

// Decides how word_text spells a word: Text is followed as the address of a C string, Function is
// looked up with dladdr, and Table shows the address alone, since the rows behind it have sections
// of their own.
enum class WordKind { Number, Hex, Text, Function, Table };

struct WordRole {
  const char *name;
  WordKind kind;
};

// The roles of the 25 words, numbered from 1 as the host's documentation numbers them.
constexpr std::array<WordRole, 25> kWords{{
    {"format", WordKind::Number},
    {"name", WordKind::Text},
    {"superclass", WordKind::Text},
    {"data size", WordKind::Number},
    {"data offset", WordKind::Number},
    {"constructor", WordKind::Function},
    {"destructor", WordKind::Function},
    {"properties", WordKind::Table},
    {"property count", WordKind::Number},
    {"methods", WordKind::Table},
    {"method count", WordKind::Number},
    {"unused", WordKind::Hex},
    {"unused", WordKind::Hex},
    {"unused", WordKind::Hex},
    {"unused", WordKind::Hex},
    {"unused", WordKind::Hex},
    {"unused", WordKind::Hex},
    {"unused", WordKind::Hex},
    {"constants", WordKind::Table},
    {"constant count", WordKind::Number},
    {"flags", WordKind::Hex},
    {"unused", WordKind::Hex},
    {"unused", WordKind::Hex},
    {"shared methods", WordKind::Table},
    {"shared method count", WordKind::Number},
}};

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// A function address with the file it lies in; its symbol name when the file exports one.
std::string function_text(uint32_t word) {
  if (word == 0) return "nil";
  const void *address = reinterpret_cast<const void *>(static_cast<uintptr_t>(word));
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return hex(word);
  std::string file = info.dli_fname;
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  file = file.substr(file.rfind('/') + 1);
  // dladdr finds the nearest symbol at or below the address, so its name is used just when it
  // starts exactly there; an address further inside gets its hex value and the file.
  if (info.dli_sname != nullptr && info.dli_saddr == address) return file + ":" + info.dli_sname;
  return hex(word) + " in " + file;
}

std::string word_text(const WordRole &role, uint32_t word) {
  const char *text = reinterpret_cast<const char *>(static_cast<uintptr_t>(word));
  switch (role.kind) {
    case WordKind::Number:
      return std::to_string(word);
    case WordKind::Hex:
      return hex(word);
    case WordKind::Text:
      return word == 0 ? "nil" : "\"" + std::string(text) + "\"";
    case WordKind::Function:
      return function_text(word);
    case WordKind::Table:
      return word == 0 ? "nil" : hex(word);
  }
  return hex(word);
}

void print_record(std::ostream &out, const host::ClassInfo &cls) {
  out << "  record\n";
  // Words count from 1 and the array from 0: word 7 takes its role from kWords[6], the destructor.
  for (std::size_t n = 1; n <= kWords.size(); ++n) {
    char line[160];
    std::snprintf(line, sizeof line, "    %2zu  %-20s %s\n", n, kWords[n - 1].name,
                  word_text(kWords[n - 1], cls.word(n)).c_str());
    out << line;
  }
}

void print_rows(std::ostream &out, const char *title, const std::vector<host::MethodRow> &rows) {
  out << "  " << title << " (" << rows.size() << ")\n";
  for (const host::MethodRow &row : rows) {
    char line[64];
    std::snprintf(line, sizeof line, "    %2zu  flags %-5s %-14s ", row.row, hex(row.flags).c_str(),
                  row.assignable() ? "assignable" : "method");
    // The declaration goes straight to the stream, so its length is not bound by the 64 bytes of
    // line.
    out << line << row.declaration.text << "\n";
  }
}

// For a field, param is the offset to show; otherwise it is printed beside the accessor function.
// A null side is answered first, so a property without a setter shows "write: none" whatever its
// param holds.
std::string side_text(const host::PropertyInfo &p, void *side, bool field) {
  if (side == nullptr) return "none";
  if (field) return "field at offset " + std::to_string(p.param);
  return function_text(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(side))) + " (param " +
         std::to_string(p.param) + ")";
}

void print_properties(std::ostream &out, const host::ClassInfo &cls) {
  out << "  properties (" << cls.properties.size() << ")\n";
  for (const host::PropertyInfo &p : cls.properties) {
    out << "    " << (p.row < 10 ? " " : "") << p.row << "  flags " << hex(p.flags) << "  "
        << p.name << " as " << p.type.spelled()
        << "  read: " << side_text(p, p.getter, p.field_read())
        << ", write: " << side_text(p, p.setter, p.field_write()) << "\n";
  }
}

void print_constants(std::ostream &out, const host::ClassInfo &cls) {
  out << "  constants (" << cls.constants.size() << ")\n";
  for (const host::ConstantInfo &c : cls.constants) {
    // The declaration as the record holds it, then the type and value read from it.
    out << "    " << (c.row < 10 ? " " : "") << c.row << "  " << c.declaration.text << "  ("
        << c.declaration.type.spelled() << " " << c.declaration.value << ")\n";
  }
}

}  // namespace

void print_class(std::ostream &out, const host::ClassInfo &cls) {
  out << "class " << cls.name << " (" << (cls.bundle.empty() ? "registered directly" : cls.bundle)
      << ")\n";
  print_record(out, cls);
  print_rows(out, "methods", cls.methods);
  print_rows(out, "shared methods", cls.shared_methods);
  print_properties(out, cls);
  print_constants(out, cls);
}

}  // namespace qvx
