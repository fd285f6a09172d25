/* The Process Manager's way out: ExitToShell ends the calling process, as quitting an
 * application does, after the buffered output of the standard streams has been written. Here
 * it is reached only when something has gone wrong (an exception nothing handled), so the
 * status it ends with is a failure's, never success's. */
#ifndef QVX_CORESERVICES_PROCESSES_H
#define QVX_CORESERVICES_PROCESSES_H

#ifdef __cplusplus
extern "C" {
#endif

/* Flushes stdio and ends the process with status 1 (EXIT_FAILURE); never returns. Functions
 * registered with atexit run, as they do when an application quits. */
void ExitToShell(void) __attribute__((noreturn));

#ifdef __cplusplus
}
#endif
#endif
