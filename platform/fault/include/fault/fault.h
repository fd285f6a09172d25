/* Deliberate failures for tests.
 *
 * Every stand-in call that can fail on resources (an allocation, a codec, a world or context
 * that cannot be made) asks qvx_fault_hit() with the name of its site first, and fails as it
 * would on a real shortage when the answer is true. Every site is declared once, with what a
 * failure there stands for, in the table of platform/fault/src/sites.cpp; qvx_fault_sites()
 * lists them. A test arms a site to fail on its Nth call from now (1 = the next call),
 * optionally for every call after it too, and disarms all sites when it ends. Arming a name
 * that is not declared, or asking with one while any site is armed, stops the program with a
 * message naming it. Unarmed sites cost one relaxed load.
 *
 * A program can also be armed from its environment, for tests that run it as a process:
 * QVX_FAULT="site:nth" or "site:nth:sticky" arms one site before main, QVX_FAULT="count" arms
 * every site beyond reach to count their calls, and QVX_FAULT_REPORT names a file that gets a
 * line "site N" (the calls since it was armed) for each armed site when the program exits
 * normally. */
#ifndef QVX_FAULT_H
#define QVX_FAULT_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct qvx_fault_site {
  const char *name;        /* "objc.alloc", "imaging.decode.png", ... */
  const char *description; /* what a failure there stands for */
} qvx_fault_site;

/* The declared sites, in table order, then those declared by qvx_fault_declare(); `*count`
 * gets how many. The list lives for the process (until the next qvx_fault_declare()). */
const qvx_fault_site *qvx_fault_sites(int *count);
/* Declares a site outside the stand-ins' table (a test's own); both strings must live for the
 * process. Declaring a name twice stops the program. */
void qvx_fault_declare(const char *site, const char *description);
/* Arms `site`: its `nth` next call fails; with `sticky` non-zero every call from then on fails
 * as well. */
void qvx_fault_arm(const char *site, int nth, int sticky);
/* Forgets every armed site. */
void qvx_fault_disarm_all(void);
/* True when this call of `site` is to fail. */
int qvx_fault_hit(const char *site);
/* How many calls of `site` have been made since it was last armed (0 when never armed). */
int qvx_fault_calls(const char *site);

#ifdef __cplusplus
}
#endif
#endif
