// The classes behind CFDictionary: NSDictionary and its subclass NSMutableDictionary, whose
// one instance variable is the table. An instance made by +alloc has no table yet; it behaves
// as an empty dictionary of CF objects and gets a table of that kind on its first change.
#pragma once

#include "CoreFoundation/CFDictionary.h"
#include "dictionary_table.hpp"

namespace cf {

Class DictionaryClass();
Class MutableDictionaryClass();

// A new dictionary of cls (cf.dictionary.create, cf.alloc); nil when it cannot be made.
id NewDictionary(Class cls, CFIndex capacity, const CFDictionaryKeyCallBacks *keys,
                 const CFDictionaryValueCallBacks *values);

// The dictionary's table (nil for nil, and while it has none), or NSInvalidArgumentException
// naming function when dictionary is not a dictionary.
const DictionaryTable *TableForReading(CFDictionaryRef dictionary, const char *function);
// The table of a mutable dictionary, made on demand; NSInvalidArgumentException for a
// non-dictionary, NSInternalInconsistencyException for an immutable one.
DictionaryTable &TableForWriting(CFMutableDictionaryRef dictionary, const char *function);

void RegisterDictionaryClasses();

}  // namespace cf
