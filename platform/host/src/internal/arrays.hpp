// Host arrays of objects: reference counted, each non-nil element holding a reference.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rb/plugin_abi.h"

namespace host::detail {

bool is_live_array(const void *array);
void retain_array(REALarray array);
void release_array(REALarray array);
int32_t array_references(REALarray array);
std::size_t array_size(REALarray array);
REALobject array_item(REALarray array, std::size_t index);
std::size_t live_array_count();

}  // namespace host::detail
