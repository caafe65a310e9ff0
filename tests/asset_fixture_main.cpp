// Writes the asset fixtures into the folder given as the only argument.
#include <filesystem>
#include <fstream>

#include "tests/asset_fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir / "big");
  const auto bytes = tw::testing::bigAssetFixture();
  std::ofstream(dir / "big" / "blob.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  std::ofstream(dir / "small.txt", std::ios::binary) << "olá, cidade\n";
  std::ofstream(dir / "empty.txt", std::ios::binary);
  return 0;
}
