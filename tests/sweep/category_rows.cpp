// The category's methods sent to an NSImage, as Cocoa code would send them: each argument a
// plain value of the type its encoding gives. An exception a method raises passes out of it
// (the category handles none); the sweep takes it as the method's answer.
#include <gtest/gtest.h>

#include <functional>

#include "Foundation/NSGeometry.h"
#include "corpus_files.hpp"
#include "describe.hpp"
#include "images.hpp"
#include "objc/debug.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"
#include "rows.hpp"

namespace sweep {
namespace {

using Send = std::function<id(id image, SEL selector)>;

// How to send a method of each type encoding the category has; nil for one it has not.
Send SenderFor(const std::string &types) {
  const NSSize size = NSMakeSize(12, 8);
  if (types == "@8@0:4") return [](id image, SEL s) { return objc::send<id>(image, s); };
  if (types == "@12@0:4f8") return [](id image, SEL s) { return objc::send<id>(image, s, 0.5f); };
  if (types == "@16@0:4{_NSSize=ff}8") {
    return [size](id image, SEL s) { return objc::send<id>(image, s, size); };
  }
  if (types == "@20@0:4{_NSSize=ff}8f16") {
    return [size](id image, SEL s) { return objc::send<id>(image, s, size, 0.5f); };
  }
  if (types == "@28@0:4{_NSSize=ff}8f16c20c24") {
    return [size](id image, SEL s) {
      return objc::send<id>(image, s, size, 0.5f, BOOL{YES}, BOOL{YES});
    };
  }
  return nullptr;
}

std::string CocoaName(const objc::Exception &e) {
  id name = objc::send<id>(e.object(), objc::sel<"name">());
  const char *text =
      name != nullptr ? objc::send<const char *>(name, objc::sel<"UTF8String">()) : nullptr;
  return std::string("Cocoa ") + (text != nullptr ? text : "exception");
}

// A new NSImage (+1) of the image, or an empty one for "".
id NewImage(const std::string &image) {
  id made = objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">());
  if (image.empty()) return objc::send<id>(made, objc::sel<"init">());
  std::vector<std::uint8_t> bytes = qvxtest::FileBytes(ImagePath(image));
  id data = objc::send<id>(objc::cls<"NSData">(), objc::sel<"dataWithBytes:length:">(),
                           static_cast<const void *>(bytes.data()), unsigned(bytes.size()));
  return objc::send<id>(made, objc::sel<"initWithData:">(), data);
}

Outcome DriveMethod(Window &w, SEL selector, const Send &send, const std::string &image) {
  w.begin();
  void *pool = objc_autoreleasePoolPush();
  Outcome outcome;
  id receiver = NewImage(image);
  w.open();
  try {
    id got = send(receiver, selector);
    w.close();
    outcome = DescribeCocoaObject(got);
  } catch (const objc::Exception &e) {
    w.close();
    outcome = {"nil", true, CocoaName(e)};
  }
  objc_release(receiver);
  objc_autoreleasePoolPop(pool);
  w.end();
  return outcome;
}

}  // namespace

std::vector<Row> CategoryRows(const std::vector<std::string> &images) {
  qvxtest::RegisterLinkedPluginOnce(true);
  std::vector<Row> rows;
  for (const objc::LoadedCategory &category : objc::loaded_categories()) {
    if (category.name != "ImageAdditionsQVX") continue;
    for (const objc::LoadedCategory::Entry &method : category.methods) {
      Send send = SenderFor(method.types);
      SEL selector = sel_registerName(method.selector.c_str());
      std::vector<std::string> receivers = images;
      receivers.push_back("");
      for (const std::string &image : receivers) {
        std::string name =
            "NSImage -" + method.selector + " [" + (image.empty() ? "empty" : image) + "]";
        if (send == nullptr) {
          ADD_FAILURE() << name << ": the sweep cannot send a method of types " << method.types;
          continue;
        }
        // Cocoa code reaches no host entry: only the sites are swept.
        rows.push_back(
            {name,
             [selector, send, image](Window &w) { return DriveMethod(w, selector, send, image); },
             false});
      }
    }
  }
  return rows;
}

}  // namespace sweep
