// Fuzz target: arbitrary bytes -> the bridge's input decoder and
// zil_macros_expand, as the Rust side calls it. The first byte picks the macro
// kind (4 stands for an unknown kind), the rest is the token buffer. Whatever
// the bytes, the answer is status 0 with an expansion the Rust bridge can
// rebuild, or status 1 with the text that says why; the decoder and the entry
// point agree; nothing is read out of bounds or leaked.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bridge.h"
#include "check.h"

namespace {

using zil::fuzz::require;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint32_t kind = data[0] % 5;
  // A copy of exactly the buffer's bytes, so that AddressSanitizer sees any
  // read past its end.
  const std::vector<std::uint8_t> input(data + 1, data + size);
  const std::uint8_t* bytes = input.empty() ? nullptr : input.data();

  const zil::DecodeResult decoded = zil::decode_input(bytes, input.size());
  if (decoded.ok()) {
    require(decoded->balanced(), "a decoded buffer with an open group");
  } else {
    require(decoded.error().offset <= input.size(), "a decode error outside the buffer");
  }

  ZilBuffer out{nullptr, 0};
  const std::uint32_t status = zil_macros_expand(kind, bytes, input.size(), &out);
  require(status == zil::kExpanded || status == zil::kFailed, "a status that is neither 0 nor 1");
  const std::string_view text(reinterpret_cast<const char*>(out.data),
                              out.data == nullptr ? 0 : out.size);
  if (kind == 4) {
    require(status == zil::kFailed && text == "zil: unknown macro kind 4",
            "an unknown kind was not refused");
  } else if (!decoded.ok()) {
    require(status == zil::kFailed && starts_with(text, "zil: malformed token buffer: "),
            "a malformed buffer was not refused as one");
  } else {
    // As in the source target: no buffer this small may exhaust the search.
    require(status == zil::kExpanded, "a well-formed buffer failed to expand");
    zil::fuzz::check_expansion(out.data, out.size, *decoded);
  }
  zil_macros_free(&out);
  require(out.data == nullptr && out.size == 0, "zil_macros_free left the buffer filled");
  return 0;
}
