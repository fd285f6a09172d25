// Every row of both class records, driven once through the host by its declaration, as a host
// program would: each parameter gets a plain value of its declared type, assignable rows are
// read and assigned back. Both classes are driven with an object that holds a loaded image or
// representation and with one that holds nothing. Afterwards nothing the rows made is left
// alive.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "corpus_files.hpp"
#include "family/instance.h"
#include "host/folder_items.hpp"
#include "host/pictures.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

class EveryRow : public BundleTest {
 protected:
  // The general pasteboard is made once for the process, by the first row that asks for it.
  EveryRow() { objc::send<id>(objc::cls<"NSPasteboard">(), objc::sel<"generalPasteboard">()); }

  // A picture a row answers is the caller's to give back.
  static void Release(const host::Value &result) {
    if (const REALpicture *picture = std::get_if<REALpicture>(&result)) {
      host::Picture::adopt(*picture);
    }
  }

  // A plain value of the declared type. Objects are made once per test and kept alive by it.
  host::Value ValueFor(const host::TypeRef &type) {
    return PlainValue(type, {image_bytes_, picture_, file_, size_, [this] { return rep_; }});
  }

  // An initialiser row: it gives the receiver an image.
  static bool Initialises(const host::MethodRow &row) {
    std::string_view name = row.declaration.name;
    return name == "Constructor" || name.starts_with("init");
  }

  void DriveRow(REALobject receiver, const host::MethodRow &row) {
    SCOPED_TRACE(row.declaration.text);
    if (row.assignable()) {
      host::Object object = host::Object::retain(receiver);
      host::Value value = host().invoke_row(receiver, row, {});
      host().assign_row(object, row, value);
      Release(value);
    } else {
      std::vector<host::Value> args;
      for (const host::Parameter &p : row.declaration.params) args.push_back(ValueFor(p.type));
      Release(host().invoke_row(row.shared ? nullptr : receiver, row, args));
    }
    if (std::optional<host::Object> raised = host().take_exception()) {
      ADD_FAILURE() << host().string_property(*raised, "Message");
    }
  }

  // Every row of the class, in table order, then its shared methods. With initialisers_last,
  // the rows that give the receiver an image wait until every other row has seen it empty.
  void DriveEveryRow(const char *class_name, const host::Object &receiver,
                     bool initialisers_last = false) {
    const host::ClassInfo *info = host().find_class(class_name);
    ASSERT_NE(info, nullptr);
    for (const host::MethodRow &row : info->methods) {
      if (!initialisers_last || !Initialises(row)) DriveRow(receiver.get(), row);
    }
    if (initialisers_last) {
      EXPECT_EQ(HeldObject(receiver.get()), nullptr) << "no row but an initialiser fills it";
      for (const host::MethodRow &row : info->methods) {
        if (Initialises(row)) DriveRow(receiver.get(), row);
      }
    }
    for (const host::MethodRow &row : info->shared_methods) DriveRow(nullptr, row);
  }

  host::String image_bytes_ = CorpusFileBytes("png/basn6a08.png");
  host::Picture picture_ = host::make_picture(host::PictureRows::filled(8, 8, 0xFF336699u));
  host::FolderItem file_ = host::FolderItem::from_path(CorpusPath("png/basn6a08.png"));
  host::Object size_ =
      host().make_with("NSSizeQVX", "Constructor(width as double, height as double)", 12.0, 8.0);
  host::Object rep_;
};

TEST_F(EveryRow, BothClassRecordsEndToEndLeaveNothingAlive) {
  {
    host::Object image =
        host().make_with("NSImageQVX", "Constructor(data as string)", image_bytes_);
    ASSERT_NE(host().property_as<int32_t>(image, "Handle"), 0);
    host::Array reps = host().call<host::Array>(image, "representations as NSImageRepQVX()");
    ASSERT_GT(reps.size(), 0u);
    rep_ = reps.at(0);
    DriveEveryRow("NSImageRepQVX", rep_);
    DriveEveryRow("NSImageQVX", image);
  }
  {
    // Objects made by host code hold nothing: every row still answers without a fault.
    host::Object empty_rep = host().make("NSImageRepQVX");
    DriveEveryRow("NSImageRepQVX", empty_rep);
    EXPECT_EQ(HeldObject(empty_rep.get()), nullptr);
    host::Object empty_image = host().make("NSImageQVX");
    DriveEveryRow("NSImageQVX", empty_image, true);
  }
  rep_ = host::Object();
  host::Value matches = host().constant_value("NSImageRepQVX", "NSImageRepMatchesDevice");
  ASSERT_TRUE(std::holds_alternative<int32_t>(matches));
  EXPECT_EQ(std::get<int32_t>(matches), 0);
}

}  // namespace
}  // namespace qvxtest
