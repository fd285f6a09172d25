// Every fault site of the stand-ins, declared once here with what a failure there stands for.
// A stand-in asks qvx_fault_hit() with one of these names; a name that is not here cannot be
// armed, and a call that asks with one while any site is armed stops the program.
#include "sites.hpp"

namespace fault {

const qvx_fault_site kSites[] = {
    // The Objective-C runtime and Foundation.
    {"objc.alloc", "memory of any Objective-C object"},
    {"objc.pool.push", "room for one more autorelease pool on a thread's stack"},
    {"ns.alloc", "a Foundation object, an array's storage or the bytes an NSData copies"},
    // CoreFoundation and CoreServices.
    {"cf.alloc", "a CoreFoundation string, mutable string, URL or dictionary"},
    {"cf.dictionary.create", "a CFDictionary's table"},
    {"cs.file.table", "an entry of the file table behind FSRefs and FSSpecs"},
    {"cs.gestalt.set", "a new Gestalt selector's entry"},
    {"cs.icon.alloc", "an IconRef for a file not yet seen"},
    // QuickDraw and CoreGraphics.
    {"qd.gworld", "an offscreen GWorld and its pixels"},
    {"qd.lockpixels", "locking a GWorld's pixels"},
    {"cg.colorspace", "a CGColorSpace"},
    {"cg.context", "a CGBitmapContext"},
    {"cg.context.pixels", "the pixels of a CGBitmapContext made without memory of the caller's"},
    // Imaging: pixel memory, codecs, compositing.
    {"imaging.alloc", "the pixel memory of a bitmap"},
    {"imaging.surface", "the pixel memory of a drawing surface"},
    {"imaging.pixman.image", "a pixman image header over a surface's pixels or of one colour"},
    {"imaging.file.map", "mapping a file's bytes (the reader reads them instead)"},
    {"imaging.decode.png", "decoding a PNG file"},
    {"imaging.decode.jpeg", "decoding a JPEG file"},
    {"imaging.decode.gif", "decoding a GIF file"},
    {"imaging.decode.tiff", "decoding a TIFF file"},
    {"imaging.decode.bmp", "decoding a BMP file"},
    {"imaging.decode.heif", "decoding a HEIF or HEIC file"},
    {"imaging.decode.webp", "decoding a WebP file"},
    {"imaging.encode.png", "encoding a PNG file"},
    {"imaging.encode.jpeg", "encoding a JPEG file"},
    {"imaging.encode.gif", "encoding a GIF file"},
    {"imaging.encode.tiff", "encoding a TIFF file"},
    {"imaging.encode.bmp", "encoding a BMP file"},
    // AppKit.
    {"appkit.image.alloc", "an NSImage"},
    {"appkit.imagerep.alloc", "an NSImageRep of any kind"},
    {"appkit.bitmap.alloc", "the pixel store of an NSBitmapImageRep"},
    {"appkit.cache.alloc", "the surface record of a cached representation"},
    {"appkit.decode.pending", "the record of a decode put off until first drawn"},
    {"appkit.data.keep", "the record of encoded bytes an NSData takes over"},
    {"appkit.context.alloc", "an NSGraphicsContext"},
    {"appkit.pasteboard.alloc", "the general pasteboard"},
    {"appkit.file.read", "reading a file's bytes"},
    {"appkit.url.fetch", "fetching a URL's bytes"},
    // The host runtime.
    {"host.object.alloc", "a host object"},
    {"host.string.alloc", "a host string"},
    {"host.string.convert", "converting a host string between text encodings"},
    {"host.array.alloc", "a host array"},
    {"host.array.insert", "room for one more element of a host array"},
    {"host.picture.alloc", "a host picture"},
};

const int kSiteCount = int(sizeof kSites / sizeof kSites[0]);

}  // namespace fault
