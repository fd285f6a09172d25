// The registration entries of AppKit's class files, which the load-time constructor calls.
#pragma once

namespace appkit {

void RegisterApplicationClass();
void RegisterImageClass();

}  // namespace appkit
