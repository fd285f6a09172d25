// The one-time Cocoa set-up of the process and the object registry that maps each Cocoa object
// handed to host code to the one wrapper object holding it.
#pragma once

#include "objc/retained.hpp"
#include "objc/runtime.h"
#include "rb/plugin_abi.h"

// Makes the Cocoa environment ready once per process: application object, registry, exception
// handler, process-wide autorelease pool. Every later call returns at once.
void EnsureCocoaEnvironment();

// The class constructor of both class records: makes the environment ready, nothing else.
void EnvironmentConstructor(REALobject self);

// Whether a wrapper's object is entered in the registry when the wrapper takes it on.
enum class Listing { kEntered, kUnlisted };
// Word 0 of the wrapper takes over the object's one reference; an entered object is then
// entered in the registry, after it is stored. Every initialiser and every new wrapper takes
// its object on here: images, and the representations and colours that word 0 holds the same
// way.
void AdoptImage(REALobject self, objc::Retained<> image, Listing listing = Listing::kEntered);

// The counterpart of AdoptImage, for the destructors: the object in word 0 leaves the registry,
// then is released. Word 0 still holds its address; the caller clears it. Nothing for nil.
void ReleaseHeldObject(REALobject wrapper);

void RegistryAdd(REALobject wrapper, id object);
// Removes the entry of object when it names wrapper; an entry that names another wrapper (one
// that holds the same object and was entered first) stays. Wrappers that hold their object
// without an entry (made by the no-argument Constructor or from a picture) leave it alone.
void RegistryRemove(REALobject wrapper, id object);
// Whether the registry exists (it does once the environment is ready, unless it could not be
// made), and the wrapper it holds for object, without a new reference (nil when none).
bool HasRegistry();
REALobject RegisteredWrapper(id object);

// The wrapper of object (one host reference for the caller): the registered one, or a new one
// that holds the object retained and is entered in the registry. Nil for nil, or when the host
// cannot make the object.
REALobject WrapperForImage(id image);
REALobject WrapperForColor(id color);
REALobject WrapperForImageRep(id rep);
