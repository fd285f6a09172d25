/*
 * Replaces libjpeg's callbacks so that a fatal error formats its text into the JpegErrors record
 * and jumps, while printed output is dropped.
 */
#include "codecs/jpeg_errors.hpp"

#include <cstring>

namespace imaging::codec {

namespace {

JpegErrors *errors_of(j_common_ptr cinfo) {
  // The manager is the first member, so its address is the whole record's.
  return reinterpret_cast<JpegErrors *>(cinfo->err);
}

[[noreturn]] void on_error(j_common_ptr cinfo) {
  JpegErrors *errors = errors_of(cinfo);
  cinfo->err->format_message(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void on_message(j_common_ptr cinfo, int level) {
  // Warnings come with level -1 and trace messages with 0 or more.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) on_error(cinfo);
}

void on_output(j_common_ptr) {}

}  // namespace

jpeg_error_mgr *install_jpeg_errors(JpegErrors &errors) {
  // Must come first: it fills in the whole table, including the three callbacks replaced below.
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = on_error;
  errors.manager.emit_message = on_message;
  errors.manager.output_message = on_output;
  std::memset(errors.message, 0, sizeof errors.message);
  return &errors.manager;
}

}  // namespace imaging::codec
