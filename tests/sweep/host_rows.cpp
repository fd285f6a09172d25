// Rows of the class records driven through the host by their declarations, as a host program
// would: each parameter gets a plain value of its declared type, made anew for every run. Rows
// whose plain value stops them before their work (URL text, an icon reference, the pasteboard)
// are driven a second time with what reaches it.
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "CoreFoundation/CFString.h"
#include "CoreServices/FilePaths.hpp"
#include "CoreServices/IconsCore.h"
#include "corpus_files.hpp"
#include "describe.hpp"
#include "host/folder_items.hpp"
#include "host/host.hpp"
#include "host/pictures.hpp"
#include "images.hpp"
#include "objc/runtime.h"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"
#include "rows.hpp"
#include "test_http_server.hpp"

namespace sweep {
namespace {

host::Host &Host() { return host::Host::instance(); }

// What a row gets beyond the plain values: a file URL of the image for URL text, an icon
// reference of the image's file for an icon handle, the image on the general pasteboard.
// An http URL of the image is served by a server on 127.0.0.1 that the run starts itself.
enum class Feed { Plain, FileUrl, HttpUrl, IconRef, Pasteboard };

id GeneralPasteboard() {
  return objc::send<id>(objc::cls<"NSPasteboard">(), objc::sel<"generalPasteboard">());
}

void ClearPasteboard() { objc::send<int>(GeneralPasteboard(), objc::sel<"clearContents">()); }

// The image's bytes on the general pasteboard, as TIFF for a TIFF and as PNG for the others
// (whose bytes then say what they are).
void PutOnPasteboard(const host::String &bytes, const std::string &image) {
  std::string_view view = bytes.bytes();
  id data =
      objc::send<id>(objc::cls<"NSData">(), objc::sel<"dataWithBytes:length:">(),
                     static_cast<const void *>(view.data()), static_cast<unsigned>(view.size()));
  const bool tiff = image.ends_with(".tif") || image.ends_with(".tiff");
  CFStringRef type = CFStringCreateWithCString(nullptr, tiff ? "public.tiff" : "public.png",
                                               kCFStringEncodingUTF8);
  objc::send<BOOL>(GeneralPasteboard(), objc::sel<"setData:forType:">(), data,
                   static_cast<id>(const_cast<void *>(static_cast<const void *>(type))));
  CFRelease(type);
}

// An icon reference of the image's file with one owner for the caller, or nil.
IconRef IconOfFile(const std::string &path) {
  FSSpec spec{};
  IconRef icon = nullptr;
  if (cs::fsspec_from_path(path, &spec) != noErr) return nullptr;
  if (GetIconRefFromFile(&spec, &icon, nullptr) != noErr) return nullptr;
  return icon;
}

// The values a run passes, and the receivers it calls.
struct Arguments {
  Arguments(const std::string &image, Feed feed_kind)
      : feed(feed_kind),
        path(ImagePath(image)),
        bytes(qvxtest::FileHostBytes(path)),
        picture(host::make_picture(host::PictureRows::filled(8, 8, 0xFF336699u))),
        file(host::FolderItem::from_path(ImagePath(image))),
        size(Host().make_with("NSSizeQVX", "Constructor(width as double, height as double)", 12.0,
                              8.0)) {
    if (feed == Feed::IconRef) icon = IconOfFile(path);
    if (feed == Feed::Pasteboard) PutOnPasteboard(bytes, image);
    if (feed == Feed::HttpUrl) {
      std::string_view view = bytes.bytes();
      server = std::make_unique<appkit_test::TestHttpServer>(
          std::map<std::string, appkit_test::HttpAnswer>{
              {"/image", appkit_test::HttpAnswer(200, {view.begin(), view.end()})}});
    }
  }
  ~Arguments() {
    if (icon != nullptr) ReleaseIconRef(icon);
    if (feed == Feed::Pasteboard) ClearPasteboard();
  }
  Arguments(const Arguments &) = delete;
  Arguments &operator=(const Arguments &) = delete;

  host::Object LoadedImage() {
    return Host().make_with("NSImageQVX", "Constructor(data as string)", bytes);
  }
  // The first representation of the image, which stays alive with it.
  host::Object FirstRepresentation() {
    holder = LoadedImage();
    host::Array reps = Host().call<host::Array>(holder, "representations as NSImageRepQVX()");
    return reps.size() > 0 ? host::Object::retain(reps.item(0)) : host::Object();
  }

  host::Value For(const host::Parameter &param) {
    const host::TypeRef &type = param.type;
    if (!type.array && type.kind == host::TypeKind::Integer && feed == Feed::IconRef &&
        param.name == "IconHandle") {
      return static_cast<int32_t>(reinterpret_cast<intptr_t>(icon));
    }
    if (!type.array && type.kind == host::TypeKind::String && param.name == "url") {
      if (feed == Feed::FileUrl) return host::String::utf8("file://" + path);
      if (feed == Feed::HttpUrl) return host::String::utf8(server->Url("/image"));
    }
    return qvxtest::PlainValue(type, {bytes, picture, file, size, [this] {
                                        if (!rep) rep = FirstRepresentation();
                                        return rep;
                                      }});
  }

  Feed feed;
  std::string path;
  host::String bytes;
  IconRef icon = nullptr;
  std::unique_ptr<appkit_test::TestHttpServer> server;
  host::Picture picture;
  host::FolderItem file;
  host::Object size;
  host::Object holder;  // the image whose representation `rep` is
  host::Object rep;
};

enum class Receiver { Loaded, Empty, Shared };
enum class Call { Method, Get, Set };

struct Plan {
  std::string class_name;
  const host::MethodRow *row;
  Receiver receiver;
  Call call;
  std::string image;
  Feed feed = Feed::Plain;
};

// A picture a row answers is the caller's to give back.
void GiveBack(host::Value &value) {
  if (const REALpicture *picture = std::get_if<REALpicture>(&value)) {
    host::Picture::adopt(*picture);
  }
  value = host::Value{};
}

host::Object MakeReceiver(const Plan &plan, Arguments &args) {
  if (plan.receiver == Receiver::Shared) return host::Object();
  if (plan.receiver == Receiver::Empty) return Host().make(plan.class_name);
  if (plan.class_name == "NSImageRepQVX") return args.FirstRepresentation();
  return args.LoadedImage();
}

Outcome DriveHostRow(Window &w, const Plan &plan) {
  w.begin();
  void *pool = objc_autoreleasePoolPush();
  Outcome outcome;
  {
    Arguments args(plan.image, plan.feed);
    host::Object receiver = MakeReceiver(plan, args);
    std::vector<host::Value> values;
    if (plan.call == Call::Method) {
      for (const host::Parameter &p : plan.row->declaration.params) values.push_back(args.For(p));
    }
    host::Value got;
    if (plan.call == Call::Set) {
      host::Value value = Host().invoke_row(receiver.get(), *plan.row, {});
      w.open();
      Host().assign_row(receiver, *plan.row, value);
      w.close();
      GiveBack(value);
    } else {
      w.open();
      got = Host().invoke_row(plan.row->shared ? nullptr : receiver.get(), *plan.row, values);
      w.close();
    }
    outcome = DescribeHostValue(got);
    if (std::optional<host::Object> raised = Host().take_exception()) {
      outcome.raised = raised->class_name();
    }
    GiveBack(got);
  }
  objc_autoreleasePoolPop(pool);
  w.end();
  return outcome;
}

bool Initialises(const host::MethodRow &row) {
  std::string_view name = row.declaration.name;
  return name == "Constructor" || name.starts_with("init");
}

std::string RowName(const Plan &plan) {
  std::string name = plan.class_name + " " + plan.row->declaration.text;
  if (plan.call == Call::Get) name += " (get)";
  if (plan.call == Call::Set) name += " (set)";
  if (plan.receiver == Receiver::Empty) {
    name += Initialises(*plan.row) ? " [new, " + plan.image + "]" : " [empty]";
  }
  if (plan.receiver == Receiver::Loaded) name += " [" + plan.image + "]";
  if (plan.feed == Feed::FileUrl) name += " (file URL)";
  if (plan.feed == Feed::HttpUrl) name += " (http URL)";
  if (plan.feed == Feed::IconRef) name += " (icon ref)";
  if (plan.feed == Feed::Pasteboard) name += " (image on pasteboard)";
  return name;
}

// The feeds that take a row past its plain values to its work, where it needs them.
std::vector<Feed> FeedsFor(const host::MethodRow &row) {
  if (row.declaration.name.find("Pasteboard") != std::string::npos) return {Feed::Pasteboard};
  for (const host::Parameter &p : row.declaration.params) {
    if (p.name == "url" && p.type.kind == host::TypeKind::String) {
      return {Feed::FileUrl, Feed::HttpUrl};
    }
    if (p.name == "IconHandle" && p.type.kind == host::TypeKind::Integer) return {Feed::IconRef};
  }
  return {};
}

// The row with its plain values and, where they stop it early, again with its feed.
void AddRow(std::vector<Row> &rows, const Plan &plan) {
  rows.push_back({RowName(plan), [plan](Window &w) { return DriveHostRow(w, plan); }});
  if (plan.call != Call::Method) return;
  for (Feed feed : FeedsFor(*plan.row)) {
    Plan fed = plan;
    fed.feed = feed;
    rows.push_back({RowName(fed), [fed](Window &w) { return DriveHostRow(w, fed); }});
  }
}

}  // namespace

std::vector<Row> HostRows(const std::vector<std::string> &images) {
  qvxtest::RegisterLinkedPluginOnce(true);
  ClearPasteboard();  // made for the process before any row, so that no row counts it
  std::vector<Row> rows;
  for (const char *class_name : {"NSImageQVX", "NSImageRepQVX"}) {
    const host::ClassInfo *info = Host().find_class(class_name);
    if (info == nullptr) continue;
    for (const host::MethodRow &row : info->methods) {
      std::vector<Call> calls;
      if (row.assignable()) {
        calls = {Call::Get, Call::Set};
      } else {
        calls = {Call::Method};
      }
      for (Call call : calls) {
        if (Initialises(row)) {
          // An initialiser fills an empty object, with each image where it takes one.
          for (const std::string &image : images) {
            AddRow(rows, {class_name, &row, Receiver::Empty, call, image});
          }
          continue;
        }
        for (const std::string &image : images) {
          AddRow(rows, {class_name, &row, Receiver::Loaded, call, image});
        }
        AddRow(rows, {class_name, &row, Receiver::Empty, call, images.front()});
      }
    }
    for (const host::MethodRow &row : info->shared_methods) {
      AddRow(rows, {class_name, &row, Receiver::Shared, Call::Method, images.front()});
    }
  }
  return rows;
}

}  // namespace sweep
