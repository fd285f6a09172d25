/*
 * Defines the immutable and mutable dictionary classes and links their instances to the hash
 * tables that hold the pairs. Registration has to come first, because it sets both class pointers
 * and the offset at which an instance keeps its table pointer. NewDictionary then builds a table
 * and gives it to a fresh instance, which owns it until dealloc. The C API reaches that table
 * through TableForReading and TableForWriting, which check the object's class before touching its
 * memory.
 */
#include "dictionary_class.hpp"

#include <cstdio>
#include <new>
#include <string>

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/ClassDefinition.hpp"
#include "CoreFoundation/TextBuilder.hpp"
#include "fault/fault.h"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace cf {
namespace {

struct DictionaryIvars {
  // Owned by the instance; null in zeroed instance memory until a table is assigned.
  DictionaryTable *table;
};

IvarSlot<DictionaryIvars> dictionary_slot;
Class dictionary_class = nullptr;
Class mutable_dictionary_class = nullptr;

enum class Kind { kNotDictionary, kImmutable, kMutable };

// One look at the object's class, then a walk up its superclasses.
Kind KindOf(const void *object) {
  Class cls = object_getClass(static_cast<id>(const_cast<void *>(object)));
  Kind kind = Kind::kNotDictionary;
  for (Class c = cls; c != nullptr; c = class_getSuperclass(c)) {
    // The mutable class is a subclass of the immutable one, so walking upwards meets it first. A
    // subclass of NSMutableDictionary thus ends here as mutable, while reaching dictionary_class
    // means the mutable class was not on the way.
    if (c == mutable_dictionary_class) return Kind::kMutable;
    if (c == dictionary_class) kind = Kind::kImmutable;
  }
  return kind;
}

void DictionaryDealloc(id self, SEL) {
  delete dictionary_slot.Of(self).table;
  // The super call names dictionary_class, not the object's own class: for a mutable instance the
  // latter would lead back to this same method and delete the table twice. The table goes first,
  // while the instance memory still exists.
  objc::send_super<void>(self, dictionary_class, objc::sel<"dealloc">());
}

// The description of one key or value: its callback's text, else its address.
void AppendDescription(TextBuilder &out, const void *item,
                       CFDictionaryCopyDescriptionCallBack describe) {
  CFStringRef text = describe != nullptr ? describe(item) : nullptr;
  if (text == nullptr) {
    // Room for a 64-bit address: "<0x", 16 digits, ">" and the zero byte take 21 bytes.
    char address[24];
    std::snprintf(address, sizeof address, "<%p>", item);
    return out.AppendAscii(address);
  }
  out.AppendString(text);
  CFRelease(text);
}

// "{\n    key = value;\n}", as the platform prints dictionaries.
id DictionaryDescription(id self, SEL) {
  TextBuilder text;
  text.AppendAscii("{");
  if (const DictionaryTable *table = dictionary_slot.Of(self).table) {
    table->ForEach([&](const void *key, const void *value) {
      text.AppendAscii("\n    ");
      AppendDescription(text, key, table->key_callbacks().copyDescription);
      text.AppendAscii(" = ");
      AppendDescription(text, value, table->value_callbacks().copyDescription);
      text.AppendAscii(";");
    });
  }
  text.AppendAscii("\n}");
  // Create returns an owned string and a description is returned unowned, so autorelease balances
  // the two.
  return objc_autorelease(const_cast<qvx_CFString *>(text.Create()));
}

bool DefineDictionaryClasses() {
  Class root = objc_getClass("NSObject");
  dictionary_class = DefineClass({"NSDictionary",
                                  root,
                                  dictionary_slot.Reserve(root),
                                  {
                                      {"dealloc", Imp(DictionaryDealloc), "v8@0:4"},
                                      {"description", Imp(DictionaryDescription), "@8@0:4"},
                                  },
                                  {}});
  // Needs dictionary_class already defined as its superclass. No extra bytes are asked for: the
  // table pointer is inherited at the same offset, so one slot serves both classes.
  mutable_dictionary_class = DefineClass({"NSMutableDictionary", dictionary_class, 0, {}, {}});
  return true;
}

[[noreturn]] void RaiseNotDictionary(const char *function) {
  objc::raise("NSInvalidArgumentException", (std::string(function) + ": not a dictionary").c_str());
}

}  // namespace

void RegisterDictionaryClasses() {
  // The static initializer runs once however often this is called; a second definition would find
  // the names taken and end the process.
  static const bool defined = DefineDictionaryClasses();
  (void)defined;
}

Class DictionaryClass() { return dictionary_class; }
Class MutableDictionaryClass() { return mutable_dictionary_class; }

id NewDictionary(Class cls, CFIndex capacity, const CFDictionaryKeyCallBacks *keys,
                 const CFDictionaryValueCallBacks *values) {
  if (qvx_fault_hit("cf.dictionary.create") || qvx_fault_hit("cf.alloc")) return nullptr;
  auto *table = new (std::nothrow) DictionaryTable(keys, values, capacity);
  if (table == nullptr) return nullptr;
  id object = class_createInstance(cls, 0);
  if (object == nullptr) {
    // No instance took ownership, so the table is freed here.
    delete table;
    return nullptr;
  }
  dictionary_slot.Of(object).table = table;
  return object;
}

const DictionaryTable *TableForReading(CFDictionaryRef dictionary, const char *function) {
  if (dictionary == nullptr) return nullptr;
  // Must precede the slot access, which merely adds an offset to the pointer and would read
  // unrelated memory in another kind of object.
  if (KindOf(dictionary) == Kind::kNotDictionary) RaiseNotDictionary(function);
  return dictionary_slot.Of(dictionary).table;
}

DictionaryTable &TableForWriting(CFMutableDictionaryRef dictionary, const char *function) {
  Kind kind = KindOf(dictionary);
  if (kind == Kind::kNotDictionary) RaiseNotDictionary(function);
  if (kind == Kind::kImmutable) {
    objc::raise("NSInternalInconsistencyException",
                (std::string(function) + ": mutating method sent to immutable object").c_str());
  }
  // A reference to the instance's own field, so a table made below is stored in the object and
  // freed by its dealloc.
  DictionaryTable *&table = dictionary_slot.Of(dictionary).table;
  if (table == nullptr) {
    table =
        new DictionaryTable(&kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks, 0);
  }
  return *table;
}

}  // namespace cf
