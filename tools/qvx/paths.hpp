// Names of files as the host program's commands take them apart: folder, name, stem and
// extension of a path, compared without regard to ASCII case where file types are meant.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

// The folder a path names its file in: "dir/a.png" gives "dir", "a.png" ".", "/a.png" "/".
std::string folder_of(std::string_view path);
// The last component: "dir/photo.jpeg" gives "photo.jpeg".
std::string_view name_of(std::string_view path);
// The last component without its extension: "dir/photo.jpeg" gives "photo".
std::string stem_of(std::string_view path);
// The extension of the last component, lowercased, without its dot; empty when there is none
// ("a.tar.gz" gives "gz"; ".profile" and "a." give "").
std::string extension_of(std::string_view path);
std::string ascii_lower(std::string_view text);
// The folder above the one holding the running program: build/ for build/bin/qvx ("..", when
// the system does not say where the program is).
std::string program_install_folder();

}  // namespace qvx
