/*
 * Walks the encoded operations front to back, each header giving the length of the text behind it.
 */
#include "output.h"

namespace zil {

bool OutputReader::peek(OutputToken& token) const {
  const std::vector<std::uint8_t>& bytes = *bytes_;
  // No wrap in the unsigned subtraction: whole records keep pos_ at or below the size.
  if (bytes.size() - pos_ < kOpHeaderSize) return false;
  token.op = static_cast<OutputOp>(bytes[pos_]);
  token.aux = bytes[pos_ + 1];
  token.span = wire::read_u32(&bytes[pos_ + 2]);
  std::uint32_t size = wire::read_u32(&bytes[pos_ + 6]);
  token.text =
      std::string_view(reinterpret_cast<const char*>(bytes.data() + pos_ + kOpHeaderSize), size);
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
