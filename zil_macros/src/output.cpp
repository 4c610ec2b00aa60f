#include "output.h"

namespace zil {
namespace {

std::uint32_t get_u32(const std::uint8_t* p) {
  std::uint32_t v = 0;
  for (unsigned i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace

bool OutputReader::peek(OutputToken& token) const {
  const std::vector<std::uint8_t>& bytes = *bytes_;
  if (pos_ + 10 > bytes.size()) return false;
  token.op = static_cast<OutputOp>(bytes[pos_]);
  token.aux = bytes[pos_ + 1];
  token.span = get_u32(&bytes[pos_ + 2]);
  std::uint32_t size = get_u32(&bytes[pos_ + 6]);
  token.text = std::string_view(reinterpret_cast<const char*>(bytes.data() + pos_ + 10), size);
  return true;
}

bool OutputReader::next(OutputToken& token) {
  if (!peek(token)) return false;
  pos_ += 10 + token.text.size();
  return true;
}

std::vector<OutputToken> read_output(const std::vector<std::uint8_t>& bytes) {
  std::vector<OutputToken> tokens;
  OutputReader reader(bytes);
  OutputToken token;
  while (reader.next(token)) tokens.push_back(token);
  return tokens;
}

}  // namespace zil
