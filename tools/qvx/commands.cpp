/*
 * Holds the program's one table of commands and the two ways to reach it: the whole list, and a
 * lookup by name. A row joins what the user reads (name, arguments, summary, help) to the name of
 * the function that does the work. That function is named by a string and not called here, so this
 * code does not link against the commands; run_from_library hands the string to dlsym once it has
 * opened the library. The table is constant, so both ways give out views of it and no copies.
 */
#include "commands.hpp"

#include <array>

namespace qvx {
namespace {

// The size is written out and must match the rows: a sixth row does not compile until it is
// raised, and a size too large would leave rows with null names, which find_command would then
// compare. Each entry must equal a function name in command_entries.cpp letter for letter; a slip
// shows only when the command is run, as "has no entry". The entry of help is null, so help must
// be handled before run_from_library, which passes the entry on to dlsym.
const std::array<Command, 5> kCommands{{
    {"classes", "",
     "list every registered class: record words, rows, properties, constants, categories",
     "Loads QVXFamily.so and NSImageQVX.so and prints, for every class they register, the 25\n"
     "words of its class record, each method row with its flags and whether host code can\n"
     "assign it, the shared methods, the properties and the constants; then the categories\n"
     "the bundles add to Cocoa classes, with each method's selector and type encoding.",
     "qvx_command_classes"},
    {"info", "[--json] [--max-input SIZE] FILE...",
     "describe images: format, pixel and point size, representations, alpha, colour space",
     "Loads each FILE (- for standard input) with initWithData and prints one line: the file,\n"
     "its format (from the file's signature bytes), the pixel size of the first representation,\n"
     "the point size, the number of representations, the first representation's alpha, colour\n"
     "space and bits per sample, and whether the image is valid (flipped, template and its name\n"
     "when set). --json prints a JSON array instead, one object a file, with the image's\n"
     "attributes (isValid, isFlipped, isTemplate, the caching and matching flags, cacheMode,\n"
     "name, backgroundColor) and every representation's pixelsWide, pixelsHigh, bitsPerSample,\n"
     "colorSpaceName, hasAlpha, isOpaque and size. A file that cannot be read or is not an\n"
     "image gets one line on standard error, and the status is 1; the other files are still\n"
     "described. At most --max-input of each file is read (default 256M; K, M or G).",
     "qvx_command_info"},
    {"convert", "IN OUT [options] | IN... --out-dir DIR [--format EXT] [-j N] [options]",
     "convert images to PNG, JPEG, TIFF, GIF or BMP; scale, fade, flip",
     "Loads IN, transforms it as asked and encodes it in the format of OUT's extension (.png,\n"
     ".jpg, .jpeg, .tif, .tiff, .gif, .bmp). IN - reads standard input; OUT - writes standard\n"
     "output, in IN's format unless --format says otherwise. OUT is written through a\n"
     "temporary file in its folder and renamed, so a failure or a signal never leaves part of\n"
     "a file; a link is written through to its target, a device or FIFO straight. An OUT that\n"
     "is IN is refused unless --overwrite is given. Without --size every format keeps the\n"
     "source's pixels and states its resolution; an output that keeps one image of several\n"
     "(TIFF pages, GIF frames) says so.\n\n"
     "  --size WxH        scale to fit inside W x H points, keeping the proportions, to whole\n"
     "                    pixels at one pixel a point; W, Wx or xH bound one side only\n"
     "  --exact           with --size: scale to exactly W x H\n"
     "  --longer-side     with --size: imageByScalingToSize's own rule, the source's longer\n"
     "                    side to its length in the box, the other in proportion\n"
     "  --no-enlarge      with --size: images that already fit the box keep their size\n"
     "                    (without it, smaller images are enlarged to the box)\n"
     "  --fade F          draw with opacity F (0 to 1)\n"
     "  --flip            flip top to bottom\n"
     "  --size-points WxH give the image a size of W x H points without drawing it anew:\n"
     "                    the pixels stay, and PNG, JPEG, TIFF and BMP files state the\n"
     "                    resolution 72 x pixels / points (after --size, when both are given)\n"
     "  --quality Q       JPEG compression factor (0 to 1; default: the plug-in's own), also\n"
     "                    for TIFF with --tiff-compression jpeg (default 1)\n"
     "  --tiff-compression none|lzw|packbits|jpeg|fax3|fax4   (default none)\n"
     "  --format EXT      the output format, instead of OUT's extension\n"
     "  --overwrite       let an output replace an input\n"
     "  --max-input SIZE  read at most SIZE of an input (default 256M; K, M or G)\n\n"
     "With --out-dir DIR, every IN is converted to DIR/<its name>.<EXT>, EXT from --format or\n"
     "else IN's own extension, by N worker processes (-j N; default one a processor, fewer\n"
     "when large inputs would not fit half the free memory), each loading the bundles\n"
     "itself. On a terminal a progress line is kept up to date. Each\n"
     "failure is one line on standard error naming its file; the status is 1 when any\n"
     "file failed, and the other files are still converted.",
     "qvx_command_convert"},
    {"load", "[--timeout SECONDS] [--max-input SIZE] FILE|URL",
     "load an image from a file or URL: each representation's pixel and point size",
     "Loads FILE or URL with initWithContentsOfURL, as a host program loads an image from\n"
     "disk or the network, and prints the URL, the image's point size and the pixel and point\n"
     "size of each representation. FILE is turned into a file URL; a URL (http://, https://,\n"
     "file://) is given as it is. http and https bodies are fetched within --timeout\n"
     "(default 30 s) and --max-input (default 256M), following at most 5 redirects; files,\n"
     "FIFOs and devices are read to their end within --max-input. When nothing loads, one\n"
     "line on standard error names the input and the reason, and the status is 1.",
     "qvx_command_load"},
    {"help", "[command]", "show what a command does",
     "Without a command, lists the commands; with one, shows what it does.", nullptr},
}};

}  // namespace

// The span points at the table itself, which lives as long as the program, so a caller may keep
// it. Its order is the order of the rows above.
std::span<const Command> commands() { return kCommands; }

// Matches the full name, case included: "load" passes three rows and returns the fourth, while
// "Load", "loa" and an empty name give null. Callers must test for null before using the row.
const Command *find_command(std::string_view name) {
  // Bound by reference because the address is returned: a copy would be gone when the loop moves
  // on.
  for (const Command &command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

}  // namespace qvx
