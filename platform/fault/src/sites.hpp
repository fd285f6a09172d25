// The table of declared fault sites (sites.cpp).
#pragma once

#include "fault/fault.h"

namespace fault {

extern const qvx_fault_site kSites[];
extern const int kSiteCount;

}  // namespace fault
