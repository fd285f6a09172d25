/* The plug-in interface of the host runtime, as a bundle sees it: the resolver, the records a
 * bundle registers (classes, methods, properties, constants) and the signature of every host
 * entry that the resolver answers. Bundles include this header only; they never link the host.
 *
 * Everything is in 32-bit words. Functions named by records are called with the receiver
 * first (shared methods have none), then the declared arguments in order: Integer as int32_t,
 * Double as double, Boolean as one byte (RBBoolean), String, Picture, FolderItem, Variant and
 * objects as handles. Results come back the same way. */
#ifndef QVX_RB_PLUGIN_ABI_H
#define QVX_RB_PLUGIN_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char RBBoolean;
typedef struct REALobjectStruct *REALobject;
typedef struct REALstringStruct *REALstring;
typedef struct REALfolderItemStruct *REALfolderItem;
typedef struct REALpictureStruct *REALpicture;
typedef struct REALgraphicsStruct *REALgraphics;
typedef struct REALarrayStruct *REALarray;

/* The resolver: an entry's name to its function, or nil when the host has no such entry. */
typedef void *(*REALResolver)(const char *entry_name);
/* The one function a bundle exports, under this unmangled name. */
typedef void (*REALPluginMainProc)(REALResolver resolver);
#define REAL_PLUGIN_MAIN_SYMBOL "REALPluginMain"

/* Host objects: a 24-byte header, then the instance data. */
#define REAL_INSTANCE_DATA_OFFSET 24

/* Host strings: word 1 points to a buffer holding the text from its second byte on, then a
 * zero byte; word 3 is the byte length, word 4 the encoding (a Core Foundation value, or
 * REAL_ENCODING_NONE for bytes without a text encoding). Nil is the empty string. */
typedef struct REALstringStruct {
  uint32_t word0; /* host's */
  char *buffer;   /* text at buffer + 1 */
  uint32_t word2; /* host's */
  int32_t length; /* bytes of text */
  uint32_t encoding;
} REALstringRecord;
#define REAL_ENCODING_NONE 0xFFFFu

/* Records. Each is an array of 32-bit words in a bundle's static data. */
typedef struct {
  void *function;          /* the method, or the getter of an assignable row */
  void *setter;            /* nil for a plain method */
  const char *declaration; /* "name(arg as type, ...) as type" */
  uint32_t flags;
} REALmethodDefinition;

/* Property record. getter and setter REAL_FIELD_ACCESS (-1) mean the host serves the property
 * itself from the instance data, at byte offset `param` (Integer, Double, Boolean or String
 * fields; a String field holds a reference the host takes and drops). Functions are called as
 * getter(object, param) giving the value and setter(object, param, value); nil is a side
 * host code cannot use. */
typedef struct {
  const char *group;
  const char *name;
  const char *type;
  uint32_t flags;
  void *getter;
  void *setter;
  int32_t param;
  uint32_t reserved[3];
} REALpropertyDefinition;
#define REAL_FIELD_ACCESS ((void *)(intptr_t)-1)

typedef struct {
  const char *declaration; /* "Name = value" or "Name as type = value" */
  uint32_t reserved[2];
} REALconstantDefinition;

/* Class record: 25 words, numbered 1 to 25 in the host's documentation. The host reads
 * records of format REAL_CLASS_FORMAT only. */
#define REAL_CLASS_FORMAT 9u
typedef struct {
  uint32_t format;                     /* 1 */
  const char *name;                    /* 2 */
  const char *superName;               /* 3 */
  uint32_t dataSize;                   /* 4 */
  uint32_t instanceDataOffset;         /* 5: written by the host at registration */
  void (*constructor)(REALobject);     /* 6 */
  void (*destructor)(REALobject);      /* 7 */
  REALpropertyDefinition *properties;  /* 8 */
  uint32_t propertyCount;              /* 9 */
  REALmethodDefinition *methods;       /* 10 */
  uint32_t methodCount;                /* 11 */
  uint32_t unused12to18[7];            /* 12 to 18 */
  REALconstantDefinition *constants;   /* 19 */
  uint32_t constantCount;              /* 20 */
  uint32_t flags;                      /* 21 */
  uint32_t unused22to23[2];            /* 22, 23 */
  REALmethodDefinition *sharedMethods; /* 24 */
  uint32_t sharedMethodCount;          /* 25 */
} REALclassDefinition;

/* Records filled by the host for pictures (six words) and folder items. */
typedef struct {
  uint32_t kind; /* 4: pixels in a graphics world, `data` */
  void *data;
  int32_t width;
  int32_t height;
  uint32_t hostWords[2];
} REALpictureDescription;
#define REAL_PICTURE_KIND_GWORLD 4u

/* Array element kind for arrays of host objects. */
#define REAL_ARRAY_KIND_OBJECT 4
typedef void (*REALArrayInsertProc)(REALarray array, int32_t index, void *value);

/* Entries, by the name the resolver is asked for. FSRef, FSSpec, HFSUniStr255 and GWorldPtr
 * are Core Services and QuickDraw types, passed here as untyped pointers. */
typedef void (*RegisterPluginVersionProc)(int32_t version);
typedef void (*PluginRegisterClassProc)(REALclassDefinition *record);
typedef REALobject (*PluginNewInstanceProc)(const char *class_name);
typedef void (*REALLockObjectProc)(REALobject object);
typedef void (*REALUnlockObjectProc)(REALobject object);
typedef REALstring (*REALBuildStringProc)(const char *bytes, int32_t byte_count);
typedef void (*REALSetStringEncodingProc)(REALstring string, uint32_t encoding);
typedef REALstring (*REALConvertStringProc)(REALstring string, uint32_t encoding);
typedef void (*REALUnlockStringProc)(REALstring string);
typedef RBBoolean (*REALSetPropValueStringProc)(REALobject object, const char *property,
                                                REALstring value);
typedef RBBoolean (*REALGetPropValueIntProc)(REALobject object, const char *property,
                                             int32_t *value);
typedef void (*RuntimeRaiseExceptionProc)(REALobject exception);
typedef void (*RuntimeMsgBoxProc)(REALstring text);
typedef RBBoolean (*REALFSRefFromFolderItemProc)(REALfolderItem item, void *fsref,
                                                 void *hfs_name_or_nil);
typedef RBBoolean (*REALFSSpecFromFolderItemProc)(void *fsspec, REALfolderItem item);
typedef REALarray (*RuntimeArrayCreateSingleDimBoundedArrayProc)(int32_t element_kind,
                                                                 int32_t upper_bound);
typedef REALArrayInsertProc (*RuntimeArrayDirectGetInsertProcProc)(REALarray array);
typedef REALpicture (*newPictureProc)(int32_t width, int32_t height, int32_t depth);
typedef REALgraphics (*pluginPictureGraphicsGetterProc)(REALpicture picture);
typedef void *(*REALLoadObjectMethodProc)(REALobject object, const char *declaration);
typedef REALpicture (*REALGetPictureMaskProc)(REALpicture picture, RBBoolean create);
typedef void (*lockPictureDescriptionProc)(REALpicture picture,
                                           REALpictureDescription *description);
typedef void (*unlockPictureDescriptionProc)(REALpicture picture);
typedef REALpicture (*REALBuildPictureFromGWorldProc)(void *gworld, RBBoolean keep_gworld);
/* The graphics method "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer,
 * dh as Integer, sx as Integer, sy as Integer, sw as Integer, sh as Integer )". */
typedef void (*DrawPictureMethod)(REALgraphics graphics, REALpicture picture, int32_t x, int32_t y,
                                  int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                                  int32_t sh);

#ifdef __cplusplus
}
#endif
#endif
