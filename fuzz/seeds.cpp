// zil-fuzz-seeds: writes the binary seed corpora of the bridge and generator
// fuzz targets.
//
//   zil-fuzz-seeds SOURCE_SEEDS BRIDGE_OUT GENERATOR_OUT
//
// Every text seed in SOURCE_SEEDS that lexes becomes one bridge seed per macro
// kind (a kind byte, then the buffer the Rust bridge would write for its
// tokens); its string, byte-string and suffixed integer literals, read as the
// key model reads them, become one generator seed. A few fixed key lists that
// the generator's own tests use are added.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge.h"
#include "lexer.h"
#include "literals.h"
#include "tokens.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Appends one generator record: a length byte and at most 16 key bytes.
void put_key(Bytes& out, std::string_view key) {
  if (key.size() > 16) key = key.substr(0, 16);
  out.push_back(static_cast<std::uint8_t>(key.size()));
  out.insert(out.end(), key.begin(), key.end());
}

// The bytes an integer key of this suffix hashes; 0 for no key suffix.
std::size_t integer_width(std::string_view suffix) {
  if (suffix.size() < 2 || (suffix[0] != 'u' && suffix[0] != 'i')) return 0;
  const std::string_view bits = suffix.substr(1);
  if (bits == "8") return 1;
  if (bits == "16") return 2;
  if (bits == "32") return 4;
  if (bits == "64") return 8;
  if (bits == "128") return 16;
  return 0;
}

// The hash input of every literal key among the tokens: string and byte
// string bytes, integers as their little-endian bytes at the suffix's width.
Bytes generator_seed(const zil::TokenBuffer& tokens) {
  Bytes out;
  for (const zil::Token& t : tokens.tokens()) {
    if (t.kind != zil::TokenKind::Literal) continue;
    std::optional<zil::LiteralValue> value = zil::read_literal(tokens.text(t));
    if (!value) continue;
    if (value->kind == zil::LiteralKind::Str || value->kind == zil::LiteralKind::ByteStr) {
      put_key(out, value->bytes);
    } else if (value->kind == zil::LiteralKind::Int && value->fits_u128) {
      std::string bytes;
      for (unsigned i = 0; i < 8; ++i) bytes += static_cast<char>(value->integer.lo >> (8 * i));
      for (unsigned i = 0; i < 8; ++i) bytes += static_cast<char>(value->integer.hi >> (8 * i));
      const std::size_t width = integer_width(value->suffix);
      if (width != 0) put_key(out, std::string_view(bytes).substr(0, width));
    }
  }
  return out;
}

bool write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

Bytes key_list(const std::vector<std::string>& keys) {
  Bytes out;
  for (const std::string& key : keys) put_key(out, key);
  return out;
}

// Key lists with known outcomes: the first, second and third attempts
// succeeding, identical inputs, one and two buckets, wide keys.
std::vector<std::pair<std::string, Bytes>> fixed_generator_seeds() {
  std::vector<std::string> letters;
  for (char c = 'a'; c <= 'g'; ++c) letters.emplace_back(1, c);
  std::vector<std::string> bytes64;
  for (int i = 0; i < 64; ++i) bytes64.emplace_back(1, static_cast<char>(i));
  std::vector<std::string> wide;
  for (int i = 0; i < 12; ++i) wide.push_back(std::string(16, static_cast<char>('A' + i)));
  return {
      {"fixed-empty", Bytes{}},
      {"fixed-one", key_list({"a"})},
      {"fixed-a-b", key_list({"a", "b"})},
      {"fixed-one-two-three", key_list({"one", "two", "three"})},
      {"fixed-a-to-g", key_list(letters)},
      {"fixed-identical", key_list({"x", "a", "y", "a"})},
      {"fixed-empty-keys", key_list({"", "z", ""})},
      {"fixed-64-bytes", key_list(bytes64)},
      {"fixed-wide", key_list(wide)},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: zil-fuzz-seeds SOURCE_SEEDS BRIDGE_OUT GENERATOR_OUT\n", stderr);
    return 2;
  }
  const fs::path bridge_dir = argv[2];
  const fs::path generator_dir = argv[3];
  fs::create_directories(bridge_dir);
  fs::create_directories(generator_dir);
  std::size_t written = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(argv[1])) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const zil::LexResult lexed = zil::lex(text);
    if (!lexed.ok()) continue;
    const std::string stem = entry.path().stem().string();
    const Bytes buffer = zil::encode_input(lexed->tokens);
    for (std::uint8_t kind = 0; kind < 4; ++kind) {
      Bytes seed{kind};
      seed.insert(seed.end(), buffer.begin(), buffer.end());
      written += write_file(bridge_dir / (stem + "-" + std::to_string(kind)), seed);
    }
    written += write_file(generator_dir / stem, generator_seed(lexed->tokens));
  }
  for (const auto& [name, seed] : fixed_generator_seeds())
    written += write_file(generator_dir / name, seed);
  std::printf("wrote %zu seeds\n", written);
  return 0;
}
