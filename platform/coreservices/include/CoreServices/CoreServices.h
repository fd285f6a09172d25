/* Core Services: the Carbon-era system services that the plug-in family uses, as plain C with
 * the platform's names and 32-bit types: Gestalt (process-wide selector table), the Process
 * Manager's ExitToShell, the File Manager's FSRefs and FSSpecs, and Icon Services. See each
 * header for its contract and fault sites. */
#ifndef QVX_CORESERVICES_H
#define QVX_CORESERVICES_H

#include "CoreServices/Files.h"
#include "CoreServices/Gestalt.h"
#include "CoreServices/IconsCore.h"
#include "CoreServices/Processes.h"
#include "MacTypes.h"

#endif
