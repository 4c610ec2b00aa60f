// Writes the larger key sets of the C++ lookup benchmark at build time:
// `make-bench-keys COUNT SEED FILE` writes COUNT distinct identifier-like
// keys (a letter, then 2 to 19 letters, digits and underscores), each with
// its line number as value, KEY<TAB>VALUE per line. The keys come from
// SplitMix64 with the given seed, so a file is the same in every build.
// (The 1 000 keys of keys.tsv come from make_keys.py, with the same shape.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

namespace {

std::uint64_t next(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make-bench-keys COUNT SEED FILE\n");
    return 2;
  }
  const unsigned long count = std::strtoul(argv[1], nullptr, 10);
  std::uint64_t state = std::strtoull(argv[2], nullptr, 10);
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz_0123456789";
  std::unordered_set<std::string> seen;
  for (unsigned long line = 0; line < count;) {
    std::string key(1, kAlphabet[next(state) % 26]);
    const std::uint64_t more = 2 + next(state) % 18;
    for (std::uint64_t i = 0; i < more; ++i) key += kAlphabet[next(state) % 37];
    if (!seen.insert(key).second) continue;
    std::fprintf(out, "%s\t%lu\n", key.c_str(), line++);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
