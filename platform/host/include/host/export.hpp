// Symbol visibility of the host library. The library is built with hidden visibility so that
// the only way into the host entries is the resolver handed to REALPluginMain, as on the real
// host; the C++ API for tests and host programs is exported with HOST_API.
#pragma once

#define HOST_API __attribute__((visibility("default")))
