/* The legacy 32-bit Objective-C metadata that a bundle carries for its categories: one module
 * record per compilation unit, pointing at a symbol table of class and category definitions.
 * Method names are C strings here; the runtime interns them when it installs the methods. */
#ifndef QVX_OBJC_MODULE_H
#define QVX_OBJC_MODULE_H

#include <stdint.h>

#include "objc/runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OBJC_MODULE_VERSION 7

struct objc_method_description_entry {
  const char *method_name;  /* selector name */
  const char *method_types; /* full type encoding with offsets */
  IMP method_imp;
};

struct objc_method_list {
  struct objc_method_list *obsolete; /* nil */
  int method_count;
  struct objc_method_description_entry method_list[1]; /* method_count entries */
};

struct objc_category {
  const char *category_name;
  const char *class_name;
  struct objc_method_list *instance_methods;
  struct objc_method_list *class_methods;
  struct objc_protocol_list *protocols;
};

struct objc_symtab {
  uint32_t sel_ref_cnt;
  SEL *refs;
  uint16_t cls_def_cnt;
  uint16_t cat_def_cnt;
  void *defs[1]; /* cls_def_cnt class pointers, then cat_def_cnt category pointers */
};

struct objc_module {
  uint32_t version; /* OBJC_MODULE_VERSION */
  uint32_t size;    /* sizeof(struct objc_module) */
  const char *name;
  struct objc_symtab *symtab;
};

#ifdef __cplusplus
}

namespace objc {

// The records above with room for N entries, for static records written in C++: the runtime
// reads them through the one-entry declarations, as bundles compiled from C do.
template <int N>
struct static_method_list {
  objc_method_list *obsolete;
  int method_count;
  objc_method_description_entry method_list[N];
  objc_method_list *get() { return reinterpret_cast<objc_method_list *>(this); }
};

template <int N>
struct static_symtab {
  uint32_t sel_ref_cnt;
  SEL *refs;
  uint16_t cls_def_cnt;
  uint16_t cat_def_cnt;
  void *defs[N];
  objc_symtab *get() { return reinterpret_cast<objc_symtab *>(this); }
};

}  // namespace objc
#endif
#endif
