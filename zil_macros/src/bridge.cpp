/*
 * Carries a macro call across the C boundary: the caller's byte records are decoded into tokens,
 * expanded, and handed back as a malloc'd buffer with a status code. Decoding checks each record
 * before its token is added, so expansion starts only from well-formed, balanced input. A rejected
 * macro body still counts as a successful expansion, whose output is a compile_error! call;
 * malformed input and exceptions give kFailed with a message in the buffer. The caller passes each
 * filled buffer to zil_macros_free, which knows the one static text that must not be freed.
 */
#include "bridge.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "expand.h"
#include "zil/utf8.h"

namespace zil {
namespace {

// Token indices and text offsets are 32-bit, and kCallSite must never be a
// token index. A buffer of at most 2^32 - 1 bytes holds fewer records than that
// (each takes at least kRecordHeaderSize bytes) and less text than that.
constexpr std::size_t kMaxInputSize = 0xFFFFFFFFu;

// The groups opened and not yet closed while decoding, innermost last.
using OpenGroups = std::vector<Delimiter>;

// Each add_* checks one record and appends its token, or gives the reason the
// record is malformed.
using Check = StatusOf<const char*>;

Check add_text_token(TokenBuffer& tokens, TokenKind kind, std::uint8_t aux, std::string_view text) {
  if (aux != 0) return "identifier or literal with a nonzero aux byte";
  if (text.empty()) return "identifier or literal without text";
  if (!utf8::is_valid(text)) return "token text is not valid UTF-8";
  if (kind == TokenKind::Ident) {
    tokens.ident(text);
  } else {
    tokens.literal(text);
  }
  return Unit{};
}

Check add_punct(TokenBuffer& tokens, std::uint8_t aux, std::string_view text) {
  // The bound is the enumerator Joint itself, so a spacing added after it would be refused here
  // until the bound moves. The delimiter checks below lean on Delimiter::None in the same way.
  if (aux > static_cast<std::uint8_t>(Spacing::Joint)) return "punctuation with an unknown spacing";
  if (text.size() != 1) return "punctuation must be exactly one character";
  if (!is_punct_mark(text[0])) return "not a punctuation character";
  tokens.punct(text[0], static_cast<Spacing>(aux));
  return Unit{};
}

Check add_open(TokenBuffer& tokens, OpenGroups& open, std::uint8_t aux, std::string_view text) {
  if (aux > static_cast<std::uint8_t>(Delimiter::None)) return "group with an unknown delimiter";
  if (!text.empty()) return "group delimiter with text";
  auto delimiter = static_cast<Delimiter>(aux);
  tokens.open(delimiter);
  open.push_back(delimiter);
  return Unit{};
}

Check add_close(TokenBuffer& tokens, OpenGroups& open, std::uint8_t aux, std::string_view text) {
  if (aux > static_cast<std::uint8_t>(Delimiter::None)) return "group with an unknown delimiter";
  if (!text.empty()) return "group delimiter with text";
  // Comes before the comparison because back() on an empty vector is undefined. The delimiter is
  // compared here since tokens.close() is not told which one it closes: `(` followed by a `]`
  // record is refused.
  if (open.empty()) return "close without an open group";
  if (open.back() != static_cast<Delimiter>(aux))
    return "close does not match the innermost open group";
  tokens.close();
  open.pop_back();
  return Unit{};
}

Check add_token(TokenBuffer& tokens, OpenGroups& open, std::uint8_t kind, std::uint8_t aux,
                std::string_view text) {
  switch (static_cast<TokenKind>(kind)) {
    case TokenKind::Ident:
    case TokenKind::Literal:
      return add_text_token(tokens, static_cast<TokenKind>(kind), aux, text);
    case TokenKind::Punct:
      return add_punct(tokens, aux, text);
    case TokenKind::Open:
      return add_open(tokens, open, aux, text);
    case TokenKind::Close:
      return add_close(tokens, open, aux, text);
  }
  // Reached when the kind byte matches no enumerator; the switch has no default, so such values
  // fall out of it.
  return "unknown token kind";
}

DecodeResult decode_failure(std::size_t offset, const char* message) {
  return DecodeError{message, offset};
}

}  // namespace

// buffer := record*        (every Open matched by a later Close)
// record := kind:u8 aux:u8 size:u32le text:byte{size}
DecodeResult decode_input(const std::uint8_t* data, std::size_t size) {
  // A null pointer with size 0 is accepted as an empty input and decodes to no tokens.
  if (data == nullptr && size != 0) return decode_failure(0, "no input bytes");
  if (size > kMaxInputSize) return decode_failure(0, "input larger than 4 GiB");
  TokenBuffer tokens;
  OpenGroups open;
  std::size_t pos = 0;
  while (pos < size) {
    // Errors name the start of the bad record, not the place reading had reached. If the first
    // record has a 6-byte header and 2 bytes of text, any fault in the second is reported at byte
    // 8.
    const std::size_t record = pos;
    if (size - pos < kRecordHeaderSize) return decode_failure(record, "truncated record header");
    const std::uint8_t kind = data[pos];
    const std::uint8_t aux = data[pos + 1];
    const std::uint32_t text_size = wire::read_u32(data + pos + 2);
    pos += kRecordHeaderSize;
    // Compares with the bytes left instead of adding text_size to pos, which could wrap where
    // size_t is 32 bits. pos never passes size, so the subtraction cannot go below zero.
    if (size - pos < text_size) return decode_failure(record, "truncated token text");
    std::string_view text(reinterpret_cast<const char*>(data + pos), text_size);
    pos += text_size;
    const Check added = add_token(tokens, open, kind, aux, text);
    if (!added) return decode_failure(record, added.error());
  }
  if (!open.empty()) return decode_failure(size, "a group is not closed");
  return tokens;
}

// Builds `::core::compile_error!{"message"}`. The leading `::` keeps a local item named `core`
// from being picked up, and the brace form needs no semicolon after it. The path carries the start
// of the error and the group its end, so rustc can underline everything between the two.
OutputWriter compile_error_tokens(const Error& error) {
  OutputWriter out;
  out.punct(':', Spacing::Joint, error.start);
  out.punct(':', Spacing::Alone, error.start);
  out.ident("core", error.start);
  out.punct(':', Spacing::Joint, error.start);
  out.punct(':', Spacing::Alone, error.start);
  out.ident("compile_error", error.start);
  out.punct('!', Spacing::Alone, error.start);
  out.open(Delimiter::Brace, error.end);
  out.string(error.message, error.end);
  out.close();
  return out;
}

// The inverse of decode_input: writes the same record layout, without checking the tokens.
std::vector<std::uint8_t> encode_input(const TokenBuffer& tokens) {
  std::vector<std::uint8_t> out;
  for (const Token& t : tokens.tokens()) {
    switch (t.kind) {
      case TokenKind::Ident:
      case TokenKind::Literal:
        wire::put_record(out, t.kind, 0, tokens.text(t));
        break;
      case TokenKind::Punct:
        wire::put_record(out, t.kind, static_cast<std::uint8_t>(t.spacing),
                         std::string_view(&t.punct, 1));
        break;
      case TokenKind::Open:
      case TokenKind::Close:
        // Close records carry their delimiter as well, because decoding matches it against the
        // innermost open group.
        wire::put_record(out, t.kind, static_cast<std::uint8_t>(t.delimiter));
        break;
    }
  }
  return out;
}

}  // namespace zil

namespace {

// The answer when even the text of a failure cannot be allocated. It is never
// written through and zil_macros_free recognises it, so it is never freed.
constexpr char kOutOfMemory[] = "zil: out of memory";

std::uint8_t* out_of_memory_text() {
  return const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(kOutOfMemory));
}

// Puts `first` followed by `second` into `out` without throwing; at worst the
// static out-of-memory text.
std::uint32_t fail(ZilBuffer* out, std::string_view first, std::string_view second = {}) {
  const std::size_t size = first.size() + second.size();
  // malloc(0) may return null, which would be mistaken for running out of memory, so at least one
  // byte is requested.
  auto* data = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (data == nullptr) {
    out->data = out_of_memory_text();
    // Leaves out the terminating NUL: the array has 19 bytes, the reported text 18.
    out->size = sizeof(kOutOfMemory) - 1;
    return zil::kFailed;
  }
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!first.empty()) std::memcpy(data, first.data(), first.size());
  if (!second.empty()) std::memcpy(data + first.size(), second.data(), second.size());
  out->data = data;
  out->size = size;
  return zil::kFailed;
}

std::uint32_t succeed(ZilBuffer* out, const std::vector<std::uint8_t>& bytes) {
  // Relies on expand_with_hook having cleared `out`: an empty expansion is reported as null data
  // with size 0.
  if (bytes.empty()) return zil::kExpanded;
  auto* data = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
  if (data == nullptr) return fail(out, "zil: out of memory");
  std::memcpy(data, bytes.data(), bytes.size());
  out->data = data;
  out->size = bytes.size();
  return zil::kExpanded;
}

std::uint32_t run(std::uint32_t macro_kind, const std::uint8_t* input, std::size_t input_size,
                  ZilBuffer* out, zil::StageHook* hook) {
  if (macro_kind > static_cast<std::uint32_t>(zil::MacroKind::OrderedSet)) {
    return fail(out, "zil: unknown macro kind ", std::to_string(macro_kind));
  }
  zil::DecodeResult decoded = zil::decode_input(input, input_size);
  // Runs before the result is checked, so the hook sees this stage for malformed input too.
  if (hook != nullptr) hook->at(zil::Stage::Decoded);
  if (!decoded.ok()) {
    return fail(out, "zil: malformed token buffer: ",
                decoded.error().message + " at byte " + std::to_string(decoded.error().offset));
  }
  zil::Expansion expansion = zil::expand(static_cast<zil::MacroKind>(macro_kind), *decoded, hook);
  if (const zil::Failure* failure = expansion.failure()) return fail(out, failure->text);
  // A rejected body expands to the compile error that reports it.
  if (const zil::Error* rejection = expansion.rejection())
    return succeed(out, zil::compile_error_tokens(*rejection).bytes());
  // With failure and rejection ruled out, the structure is taken to be present and is dereferenced
  // unchecked.
  return succeed(out, expansion.structure()->bytes());
}

}  // namespace

namespace zil {

std::uint32_t expand_with_hook(std::uint32_t macro_kind, const std::uint8_t* input,
                               std::size_t input_size, ZilBuffer* out, StageHook* hook) {
  if (out == nullptr) return kFailed;
  // Overwrites whatever `out` held without freeing it, so a buffer being reused must go through
  // zil_macros_free first. Clearing also leaves it in a state that can be freed on every path
  // below.
  out->data = nullptr;
  out->size = 0;
  // Nothing may unwind into the Rust caller: every exception becomes a failure.
  // Whatever the stages had built is released by the unwinding itself.
  try {
    return run(macro_kind, input, input_size, out, hook);
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler has to stand first. fail() allocates
    // with malloc and does not throw from inside a handler.
    return fail(out, "zil: out of memory");
  } catch (const std::exception& e) {
    const char* what = e.what();
    return fail(out, "zil: internal error: ", what == nullptr ? "" : what);
  } catch (...) {
    return fail(out, "zil: internal error");
  }
}

}  // namespace zil

extern "C" std::uint32_t zil_macros_expand(std::uint32_t macro_kind, const std::uint8_t* input,
                                           std::size_t input_size, ZilBuffer* out) {
  return zil::expand_with_hook(macro_kind, input, input_size, out, nullptr);
}

// Releases the bytes with the same C runtime that allocated them; the ZilBuffer struct itself
// stays with the caller. Resetting the fields makes a second call on the same struct harmless.
extern "C" void zil_macros_free(ZilBuffer* buffer) {
  if (buffer == nullptr) return;
  if (buffer->data != out_of_memory_text()) std::free(buffer->data);
  buffer->data = nullptr;
  buffer->size = 0;
}
