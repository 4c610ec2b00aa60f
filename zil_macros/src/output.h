// The expansion as a flat list of token operations, encoded directly in the
// byte format the Rust bridge reads (wire.h).
#ifndef ZIL_MACROS_OUTPUT_H
#define ZIL_MACROS_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tokens.h"
#include "wire.h"

namespace zil {

class OutputWriter {
 public:
  void ident(std::string_view text, std::uint32_t span = kCallSite) {
    put(OutputOp::Ident, 0, span, text);
  }
  void punct(char c, Spacing spacing, std::uint32_t span = kCallSite) {
    put(OutputOp::Punct, static_cast<std::uint8_t>(spacing), span, std::string_view(&c, 1));
  }
  void literal(std::string_view text, std::uint32_t span = kCallSite) {
    put(OutputOp::Literal, 0, span, text);
  }
  void string(std::string_view value, std::uint32_t span = kCallSite) {
    put(OutputOp::String, 0, span, value);
  }
  void open(Delimiter d, std::uint32_t span = kCallSite) {
    put(OutputOp::Open, static_cast<std::uint8_t>(d), span, {});
  }
  void close() { put(OutputOp::Close, 0, kCallSite, {}); }
  void copy(std::uint32_t input_token) { put(OutputOp::Copy, 0, input_token, {}); }
  // Copies the input token trees [begin, end) of one nesting level.
  void copy_range(const TokenBuffer& input, std::uint32_t begin, std::uint32_t end) {
    for (std::uint32_t i = begin; i < end; i = input.tree_end(i)) copy(i);
  }
  // Appends everything another writer wrote.
  void append(const OutputWriter& other) {
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  void put(OutputOp op, std::uint8_t aux, std::uint32_t span, std::string_view text) {
    bytes_.push_back(static_cast<std::uint8_t>(op));
    bytes_.push_back(aux);
    wire::put_u32(bytes_, span);
    wire::put_u32(bytes_, static_cast<std::uint32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
  }

  std::vector<std::uint8_t> bytes_;
};

// One decoded operation (views into the writer's bytes).
struct OutputToken {
  OutputOp op = OutputOp::Close;
  std::uint8_t aux = 0;
  std::uint32_t span = kCallSite;
  std::string_view text;
};

// Decodes the operations one at a time, without a copy of the whole list; the
// bytes must come from an OutputWriter.
class OutputReader {
 public:
  explicit OutputReader(const std::vector<std::uint8_t>& bytes) : bytes_(&bytes) {}

  // The next operation without moving past it; false at the end.
  bool peek(OutputToken& token) const;
  // The next operation, moving past it; false at the end.
  bool next(OutputToken& token);

 private:
  const std::vector<std::uint8_t>* bytes_;
  std::size_t pos_ = 0;
};

// Decodes all operations in order; the bytes must come from an OutputWriter.
std::vector<OutputToken> read_output(const std::vector<std::uint8_t>& bytes);

}  // namespace zil

#endif  // ZIL_MACROS_OUTPUT_H
