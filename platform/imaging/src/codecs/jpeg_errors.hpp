// libjpeg's error manager, made to keep quiet: errors jump back to the decoder's or encoder's
// setjmp with the library's one-line message kept; warnings are ignored, except that running
// out of data is an error (libjpeg would otherwise pad the image with grey and succeed).
#pragma once

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

namespace imaging::codec {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Fills `errors` and returns its manager for cinfo.err. The caller then calls setjmp on
// errors.jump before any libjpeg call.
jpeg_error_mgr *install_jpeg_errors(JpegErrors &errors);

}  // namespace imaging::codec
