/* Deliberate failures for tests.
 *
 * Every stand-in call that can fail on resources (an allocation, a codec, a world or context
 * that cannot be made) asks qvx_fault_hit() with the name of its site first, and fails as it
 * would on a real shortage when the answer is true. A test arms a site to fail on its Nth call
 * from now (1 = the next call), optionally for every call after it too, and disarms all sites
 * when it ends. Unarmed sites cost one relaxed load. */
#ifndef QVX_FAULT_H
#define QVX_FAULT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Arms `site` ("objc.alloc", "cf.dictionary.create", ...): its `nth` next call fails; with
 * `sticky` non-zero every call from then on fails as well. */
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
