#include "output.h"

namespace zil {

bool OutputReader::peek(OutputToken& token) const {
  if (size_ - pos_ < kOpHeaderSize) return false;
  const std::uint8_t* op = data_ + pos_;
  token.op = static_cast<OutputOp>(op[0]);
  token.aux = op[1];
  token.span = wire::read_u32(op + 2);
  const std::uint32_t size = wire::read_u32(op + 6);
  token.text = std::string_view(reinterpret_cast<const char*>(op + kOpHeaderSize), size);
  return true;
}

bool OutputReader::next(OutputToken& token) {
  if (!peek(token)) return false;
  pos_ += kOpHeaderSize + token.text.size();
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
