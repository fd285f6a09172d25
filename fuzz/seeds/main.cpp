// make_seeds DIR: writes every seed of kSeedFormats into DIR/<format>/, for the fuzzers (see
// scripts/fuzz). The folders are made as needed; files already there are replaced.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "seeds.hpp"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  std::size_t written = 0;
  for (std::size_t i = 0; i < seeds::kSeedFormatCount; ++i) {
    // Several entries share a folder, and each entry starts with a fresh list, because the makers
    // only append.
    const seeds::SeedFormat &format = seeds::kSeedFormats[i];
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / format.folder;
    std::error_code error;
    // This overload reports failure through the error code instead of throwing, and a folder that
    // already exists is no error, so repeated folders and repeated runs pass.
    std::filesystem::create_directories(folder, error);
    if (error) {
      std::fprintf(stderr, "make_seeds: cannot make %s: %s\n", folder.c_str(),
                   error.message().c_str());
      return 1;
    }
    seeds::Seeds made;
    format.make(made);
    for (const seeds::Seed &seed : made) {
      const std::filesystem::path path = folder / seed.name;
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char *>(seed.bytes.data()),
                std::streamsize(seed.bytes.size()));
      // Flushing here brings out errors still held back by buffering, such as a full disk. A
      // failed open also lands here, since it leaves the stream in a failed state.
      if (!out.flush()) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
        return 1;
      }
      ++written;
    }
  }
  std::printf("make_seeds: %zu seeds in %s\n", written, argv[1]);
  return 0;
}
