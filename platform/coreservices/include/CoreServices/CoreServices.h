/* Core Services: the Carbon-era system services that the plug-in family uses, as plain C with
 * the platform's names and 32-bit types. Gestalt (process-wide selector table) and the Process
 * Manager's ExitToShell. See each header for its contract and fault sites. */
#ifndef QVX_CORESERVICES_H
#define QVX_CORESERVICES_H

#include "CoreServices/Gestalt.h"
#include "CoreServices/Processes.h"
#include "MacTypes.h"

#endif
