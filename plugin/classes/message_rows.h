// Row shapes of one Cocoa message to the object in word 0, inside a plain guarded call: a
// getter answers the neutral value when the message raises (or is sent to nil), a setter or
// action then has no effect.
#pragma once

#include <cstdint>

#include "core/guarded_call.h"
#include "family/instance.h"
#include "objc/send.hpp"

template <objc::selector_name Getter>
int32_t IntegerRow(REALobject self) {
  int32_t result = 0;
  GuardedCall([&] { result = objc::send<int>(HeldObject(self), objc::sel<Getter>()); });
  return result;
}

template <objc::selector_name Setter>
void SetIntegerRow(REALobject self, int32_t value) {
  GuardedCall([&] { objc::send<void>(HeldObject(self), objc::sel<Setter>(), int{value}); });
}

template <objc::selector_name Getter>
RBBoolean BoolRow(REALobject self) {
  RBBoolean result = 0;
  GuardedCall([&] { result = objc::send<BOOL>(HeldObject(self), objc::sel<Getter>()) ? 1 : 0; });
  return result;
}

template <objc::selector_name Setter>
void SetBoolRow(REALobject self, RBBoolean value) {
  GuardedCall(
      [&] { objc::send<void>(HeldObject(self), objc::sel<Setter>(), static_cast<BOOL>(value)); });
}

template <objc::selector_name Action>
void ActionRow(REALobject self) {
  GuardedCall([&] { objc::send<void>(HeldObject(self), objc::sel<Action>()); });
}
