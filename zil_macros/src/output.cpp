#include "output.h"

namespace zil {
namespace {

std::uint32_t get_u32(const std::uint8_t* p) {
  std::uint32_t v = 0;
  for (unsigned i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace

std::vector<OutputToken> read_output(const std::vector<std::uint8_t>& bytes) {
  std::vector<OutputToken> tokens;
  std::size_t pos = 0;
  while (pos + 10 <= bytes.size()) {
    OutputToken t;
    t.op = static_cast<OutputOp>(bytes[pos]);
    t.aux = bytes[pos + 1];
    t.span = get_u32(&bytes[pos + 2]);
    std::uint32_t size = get_u32(&bytes[pos + 6]);
    t.text = std::string_view(reinterpret_cast<const char*>(bytes.data() + pos + 10), size);
    tokens.push_back(t);
    pos += 10 + size;
  }
  return tokens;
}

}  // namespace zil
