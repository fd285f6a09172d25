/* The Process Manager's way out: ExitToShell ends the calling process normally, as quitting
 * an application does, after the buffered output of the standard streams has been written. */
#ifndef QVX_CORESERVICES_PROCESSES_H
#define QVX_CORESERVICES_PROCESSES_H

#ifdef __cplusplus
extern "C" {
#endif

/* Flushes stdio and ends the process with status 0; never returns. Functions registered with
 * atexit run, as they do when an application quits. */
void ExitToShell(void) __attribute__((noreturn));

#ifdef __cplusplus
}
#endif
#endif
