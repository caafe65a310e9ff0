// Packs asset folders into a table compiled into an executable.
//
//   asset_packer --out DIR --name NAME --function FUNC [--quality Q] [--c-array] ROOT=PREFIX...
//
// Every regular file under ROOT becomes the entry PREFIX + its relative path ("/fonts/a.woff").
// Writes DIR/NAME.bin (the brotli streams back to back), DIR/NAME_table.cpp (the sorted record
// table and `const tw::AssetTable& FUNC()`) and the blob embedding: DIR/NAME_blob.S with .incbin
// for GCC and Clang, or DIR/NAME_blob.cpp with a byte array (--c-array, for MSVC).
#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/asset_table.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string path;
  fs::path file;
  uint64_t offset = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint64_t hash = 0;
};

std::vector<uint8_t> readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes only when the content differs, so unchanged outputs keep their time stamps.
void writeIfChanged(const fs::path& file, const std::string& content) {
  std::ifstream in(file, std::ios::binary);
  if (in) {
    std::string old((std::istreambuf_iterator<char>(in)), {});
    if (old == content) return;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string cppString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

int usage() {
  std::cerr << "usage: asset_packer --out DIR --name NAME --function FUNC [--quality Q] "
               "[--c-array] ROOT=PREFIX...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path outDir;
  std::string name;
  std::string function;
  int quality = 9;
  bool cArray = false;
  std::vector<std::pair<fs::path, std::string>> roots;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--out") {
      outDir = next();
    } else if (arg == "--name") {
      name = next();
    } else if (arg == "--function") {
      function = next();
    } else if (arg == "--quality") {
      quality = std::stoi(next());
    } else if (arg == "--c-array") {
      cArray = true;
    } else if (auto eq = arg.find('='); eq != std::string::npos) {
      roots.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
    } else {
      return usage();
    }
  }
  if (outDir.empty() || name.empty() || function.empty()) return usage();

  try {
    std::vector<Entry> entries;
    for (const auto& [root, prefix] : roots) {
      if (!fs::is_directory(root)) continue;  // an optional folder that has not been made yet
      for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file()) continue;
        const std::string rel = fs::relative(item.path(), root).generic_string();
        if (rel.starts_with(".") || rel.find("/.") != std::string::npos) continue;
        Entry e;
        e.path = prefix + rel;
        e.file = item.path();
        if (!tw::isValidAssetPath(e.path)) {
          std::cerr << "asset_packer: unusable asset path " << e.path << "\n";
          return 1;
        }
        entries.push_back(std::move(e));
      }
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.path < b.path; });
    for (size_t i = 1; i < entries.size(); ++i) {
      if (entries[i].path == entries[i - 1].path) {
        std::cerr << "asset_packer: duplicate asset path " << entries[i].path << "\n";
        return 1;
      }
    }

    fs::create_directories(outDir);
    std::string blob;
    for (auto& e : entries) {
      const std::vector<uint8_t> bytes = readFile(e.file);
      e.size = bytes.size();
      e.hash = tw::fnv1a64(bytes.data(), bytes.size());
      std::vector<uint8_t> compressed(BrotliEncoderMaxCompressedSize(bytes.size()) + 1024);
      size_t compressedSize = compressed.size();
      if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                 bytes.data(), &compressedSize, compressed.data())) {
        std::cerr << "asset_packer: brotli failed for " << e.file << "\n";
        return 1;
      }
      e.offset = blob.size();
      e.compressedSize = compressedSize;
      blob.append(reinterpret_cast<const char*>(compressed.data()), compressedSize);
    }
    blob.push_back('\0');  // the blob is never empty

    const std::string symbol = "tw_asset_blob_" + name;
    writeIfChanged(outDir / (name + ".bin"), blob);

    std::ostringstream table;
    table << "// Generated by asset_packer. Do not edit.\n"
          << "#include <cstdint>\n#include <string_view>\n\n#include \"common/asset_table.h\"\n\n"
          << "using namespace std::string_view_literals;\n\n"
          << "extern \"C\" const unsigned char " << symbol << "[];\n\n"
          << "namespace {\nconstexpr tw::AssetRecord kRecords[] = {\n";
    for (const auto& e : entries) {
      table << "    {" << cppString(e.path) << "sv, " << e.offset << "ull, " << e.compressedSize
            << "ull, " << e.size << "ull, " << e.hash << "ull},\n";
    }
    if (entries.empty()) table << "    {\"/\"sv, 0, 0, 0, 0},\n";
    table << "};\n}  // namespace\n\n"
          << "namespace tw {\nconst AssetTable& " << function << "() {\n"
          << "  static const AssetTable table(std::span<const AssetRecord>(kRecords, "
          << entries.size() << "), " << symbol << ");\n  return table;\n}\n}  // namespace tw\n";
    writeIfChanged(outDir / (name + "_table.cpp"), table.str());

    if (cArray) {
      std::ostringstream arr;
      arr << "// Generated by asset_packer. Do not edit.\nextern \"C\" const unsigned char "
          << symbol << "[] = {";
      for (size_t i = 0; i < blob.size(); ++i) {
        if (i % 24 == 0) arr << "\n";
        arr << static_cast<unsigned>(static_cast<unsigned char>(blob[i])) << ",";
      }
      arr << "\n};\n";
      writeIfChanged(outDir / (name + "_blob.cpp"), arr.str());
    } else {
      std::ostringstream s;
      s << "/* Generated by asset_packer. Do not edit. */\n"
        << "#if defined(__ELF__)\n  .section .rodata." << symbol << ",\"a\",@progbits\n"
        << "#elif defined(_WIN32)\n  .section .rdata,\"dr\"\n#else\n  .const_data\n#endif\n"
        << "  .globl " << symbol << "\n  .balign 16\n"
        << symbol << ":\n  .incbin \"" << fs::absolute(outDir / (name + ".bin")).generic_string()
        << "\"\n"
        << "#if defined(__ELF__)\n  .section .note.GNU-stack,\"\",@progbits\n#endif\n";
      writeIfChanged(outDir / (name + "_blob.S"), s.str());
    }
    std::cout << "asset_packer: " << entries.size() << " entries, " << blob.size()
              << " bytes packed into " << name << "\n";
  } catch (const std::exception& ex) {
    std::cerr << "asset_packer: " << ex.what() << "\n";
    return 1;
  }
  return 0;
}
