// The end step of a scope runs once on every path; which exception goes on when the body, the
// end step or both raise.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/cocoa_scopes.h"

namespace {

struct Case {
  const char *name;
  bool body_raises;
  bool end_raises;
  const char *escapes;  // the message of the exception that leaves the scope, or nullptr
};

const Case kCases[] = {
    {"neither raises", false, false, nullptr},
    {"the end step raises on the normal path", false, true, "end"},
    {"the body raises", true, false, "body"},
    {"both raise: the body's goes on", true, true, "body"},
};

TEST(ScopeEnd, EndsOnceOnEveryPathAndTheFirstExceptionGoesOn) {
  for (const Case &c : kCases) {
    int ended = 0;
    std::string escaped;
    try {
      ScopeEnd scope([&] {
        ++ended;
        if (c.end_raises) throw std::runtime_error("end");
      });
      if (c.body_raises) throw std::runtime_error("body");
    } catch (const std::runtime_error &e) {
      escaped = e.what();
    }
    EXPECT_EQ(ended, 1) << c.name;
    EXPECT_EQ(escaped, c.escapes != nullptr ? c.escapes : "") << c.name;
  }
}

}  // namespace
