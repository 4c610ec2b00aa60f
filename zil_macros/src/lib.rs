//! The four macros of zil: `zil_map!`, `zil_set!`, `zil_ordered_map!` and
//! `zil_ordered_set!`. Use them through the `zil` crate, which re-exports them
//! beside the structures they build (`zil::Map`, `zil::Set`, `zil::OrderedMap`,
//! `zil::OrderedSet`) and documents them with runnable examples.
//!
//! This crate is only the bridge to rustc. The engine is C++ (`src/*.cpp`):
//! Rust flattens the macro input into a byte buffer, the engine answers with a
//! list of token operations, and Rust rebuilds the token stream from them.
//! Tokens the expansion takes over from the input are the original trees, so
//! every key and value keeps its spans.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

mod wire;
use wire::*;

// The engine calls the key hashing and the generator: link their libraries.
use zil_generator as _;
use zil_shared as _;

/// Builds a `zil::Map` at compile time from `key => value` entries.
///
/// `zil_map! { "red" => 0xff0000, "green" => 0x00ff00 }` is a constant
/// expression of type `zil::Map<&'static str, i32>` that can initialise a
/// `static`. The keys are literals of the kinds that the `zil` crate lists
/// ([Keys](https://docs.rs/zil-maps/latest/zil/#keys)); a malformed body, an
/// unsupported key or a repeated key is a compile error on the offending
/// tokens. Entries are stored in slot order. The `zil` crate has more
/// examples.
///
/// # Example
///
/// ```
/// use zil::{zil_map, Map};
///
/// static STATUS: Map<u16, &str> = zil_map! {
///     200u16 => "OK",
///     404u16 => "Not Found",
///     503u16 => "Service Unavailable",
/// };
///
/// assert_eq!(STATUS.get(&404), Some(&"Not Found"));
/// assert_eq!(STATUS.get(&418), None);
/// assert_eq!(STATUS.len(), 3);
/// ```
///
/// # Fast tables
///
/// A body that starts with `#![fast]` builds a `zil::FastMap` instead: the
/// same entries, key kinds and diagnostics, with the `zil` crate's fast hash
/// and layout, for faster lookups (the `zil` crate's "Fast tables" section
/// says when to choose them). The marker works the same way in all four
/// macros (`zil::FastSet`, `zil::FastOrderedMap`, `zil::FastOrderedSet`) and
/// must be the very first tokens of the body.
///
/// ```
/// use zil::{zil_map, FastMap};
///
/// static STATUS: FastMap<u16, &str> = zil_map! {
///     #![fast]
///     200u16 => "OK",
///     404u16 => "Not Found",
/// };
///
/// assert_eq!(STATUS.get(&404), Some(&"Not Found"));
/// assert_eq!(STATUS.get(&418), None);
/// ```
///
/// # Errors
///
/// A body the macro cannot build is a compile error on the tokens at fault,
/// with one of these messages (one error per invocation, the first in the
/// body):
///
/// | message | cause |
/// |---|---|
/// | `unsupported key expression` | a key that is no literal the macro can compute: a name or path (`x`, `u8::MAX`), an integer without its type suffix (`1` for `1u8`), a `usize`, `isize` or float, arithmetic, a call, a parenthesised or borrowed literal |
/// | `duplicate key` | a key equal to an earlier one, also when written differently: `b'a'` and `97u8`, `0xffu8` and `255u8`, `b"ab"` and `[97, 98]` |
/// | `number too large to fit in target type` | an integer key out of its type's range (`256u8`) |
/// | `` expected `=>` ``, `` expected `,` ``, `expected an expression`, `unexpected end of input, expected an expression`, `unexpected token` | a body that is not `key => value, …` |
/// | `` `cfg` and `cfg_attr` cannot select a table's entries; … `` | a `#[cfg]` on an entry: build conditional tables with `zil_codegen` in a build script |
/// | `failed to solve ZIL` | keys of different kinds that feed the hash the same bytes (`"a"` and `b"a"`, `'a'` and `97u32`); such a body also mixes key types |
/// | `expression nests too deeply for rustc …`, `expression is too long for rustc …` | a key or value past the nesting rustc itself accepts |
/// | `` unknown zil option, expected `fast` `` | a body that starts with `#![…]` holding another word (`#![fsat]`), or with an inner doc comment (`//!`), on that word |
/// | `` expected `[` `` | `#!` without brackets at the start (`#! "a"`), on the token after `!`; a `#![fast]` anywhere but at the start, on its `!` |
/// | `unexpected token` | more than `fast` in the brackets (`#![fast x]`), on the first token after `fast` |
/// | `` unexpected end of input, expected `fast` `` | empty brackets (`#![]`), on the `]` |
///
/// After a well-formed `#![fast]` the body's errors are the same, on the same
/// tokens, as without it.
///
/// rustc reports the rest on the expansion: keys or values of more than one
/// type (`mismatched types`), and a value that is not constant where the
/// table initialises a `static`.
///
/// rustc's `error[E0433]` on every invocation, that it cannot find the crate
/// `zil` (with the hint `cargo add zil`, which names an unrelated crate),
/// means that the runtime is a dependency under another name, while the
/// expansion names it `zil`. Keep the library name (`zil-maps = "0.1"`, used
/// as `zil::…`), or bring the name back once at the crate root:
/// `extern crate maps as zil;` for `maps = { package = "zil-maps", version =
/// "0.1" }`.
#[proc_macro]
pub fn zil_map(input: TokenStream) -> TokenStream {
    expand(MACRO_MAP, input)
}

/// Builds a `zil::Set` at compile time from a list of keys.
///
/// `zil_set! { 2u32, 3u32, 5u32, 7u32 }` is a constant `zil::Set<u32>`; the
/// keys are those `zil_map!` accepts. See the `zil` crate for examples.
///
/// # Example
///
/// ```
/// use zil::{zil_set, Set};
///
/// static KEYWORDS: Set<&str> = zil_set! { "fn", "let", "match", "struct" };
///
/// assert!(KEYWORDS.contains("match"));
/// assert!(!KEYWORDS.contains("class"));
/// ```
///
/// # Errors
///
/// Those of [`zil_map!`](macro.zil_map.html#errors), for a body of keys
/// `key, …`: a body written like a map's (`"a" => 1`) fails with
/// `` expected `,` `` at the `=>`.
#[proc_macro]
pub fn zil_set(input: TokenStream) -> TokenStream {
    expand(MACRO_SET, input)
}

/// Builds a `zil::OrderedMap` at compile time from `key => value` entries.
///
/// Like `zil_map!`, but the structure keeps the entries in the order they are
/// written: `zil_ordered_map! { -1i8 => "back", 0i8 => "stay", 1i8 => "forward" }`
/// iterates from `-1` to `1`. See the `zil` crate for examples.
///
/// # Example
///
/// ```
/// use zil::{zil_ordered_map, OrderedMap};
///
/// static STEPS: OrderedMap<i8, &str> = zil_ordered_map! {
///     -1i8 => "back",
///     0i8 => "stay",
///     1i8 => "forward",
/// };
///
/// assert_eq!(STEPS.get(&-1), Some(&"back"));
/// assert_eq!(STEPS.get_index_of(&1), Some(2));
/// assert!(STEPS.keys().copied().eq([-1, 0, 1]));
/// ```
///
/// # Errors
///
/// Those of [`zil_map!`](macro.zil_map.html#errors).
#[proc_macro]
pub fn zil_ordered_map(input: TokenStream) -> TokenStream {
    expand(MACRO_ORDERED_MAP, input)
}

/// Builds a `zil::OrderedSet` at compile time from a list of keys.
///
/// Like `zil_set!`, but the set keeps the keys in the order they are written:
/// in `zil_ordered_set! { 'a', 'e', 'i', 'o', 'u' }` the index of `'i'` is 2.
/// See the `zil` crate for examples.
///
/// # Example
///
/// ```
/// use zil::{zil_ordered_set, OrderedSet};
///
/// static VOWELS: OrderedSet<char> = zil_ordered_set! { 'a', 'e', 'i', 'o', 'u' };
///
/// assert_eq!(VOWELS.get_index_of(&'i'), Some(2));
/// assert!(VOWELS.iter().copied().eq("aeiou".chars()));
/// ```
///
/// # Errors
///
/// Those of [`zil_set!`](macro.zil_set.html#errors).
#[proc_macro]
pub fn zil_ordered_set(input: TokenStream) -> TokenStream {
    expand(MACRO_ORDERED_SET, input)
}

#[repr(C)]
struct ZilBuffer {
    data: *mut u8,
    size: usize,
}

extern "C" {
    fn zil_macros_expand(
        macro_kind: u32,
        input: *const u8,
        input_size: usize,
        out: *mut ZilBuffer,
    ) -> u32;
    fn zil_macros_free(buffer: *mut ZilBuffer);
}

const MALFORMED: &str = "zil: malformed expansion from the engine";

fn expand(kind: u32, input: TokenStream) -> TokenStream {
    let (bytes, mut inputs) = flatten(input);
    let mut answer = Answer(ZilBuffer {
        data: std::ptr::null_mut(),
        size: 0,
    });
    // SAFETY: `bytes` stays alive and unchanged for the call and holds
    // `bytes.len()` bytes; `answer.0` is a valid, writable ZilBuffer. The
    // engine reads only the input, writes only the buffer, and lets no C++
    // exception out.
    let status = unsafe { zil_macros_expand(kind, bytes.as_ptr(), bytes.len(), &mut answer.0) };
    drop(bytes);
    match status {
        STATUS_EXPANDED => rebuild(answer.bytes(), &mut inputs),
        STATUS_FAILED => panic!("{}", String::from_utf8_lossy(answer.bytes())),
        _ => panic!("{}", MALFORMED),
    }
}

// The engine's answer, released when dropped (also when rebuilding panics).
struct Answer(ZilBuffer);

impl Answer {
    fn bytes(&self) -> &[u8] {
        if self.0.data.is_null() || self.0.size == 0 {
            return &[];
        }
        // SAFETY: zil_macros_expand left `data` pointing at `size` initialised
        // bytes, valid until zil_macros_free.
        unsafe { std::slice::from_raw_parts(self.0.data, self.0.size) }
    }
}

impl Drop for Answer {
    fn drop(&mut self) {
        // SAFETY: the buffer was filled by zil_macros_expand (or is still
        // empty) and is released once.
        unsafe { zil_macros_free(&mut self.0) };
    }
}

// An input token by its flat index: a tree, or one delimiter of a group. The
// Open holds the group until the expansion copies it (moved, not cloned: a
// clone is a call into the compiler), the Close the span of its closing
// delimiter.
enum InputToken {
    Tree(TokenTree),
    Open(Span, Option<Group>),
    Close(Span),
}

// Writes one record per token (a group as Open, its contents, Close) and keeps
// the original trees by index. Iterative, so deeply nested input cannot
// overflow the stack. Each group costs one call into the compiler for its
// stream and one for its trees; every other token is read on this side.
fn flatten(input: TokenStream) -> (Vec<u8>, Vec<InputToken>) {
    let mut bytes = Vec::new();
    let mut inputs = Vec::new();
    // The trees of each open group, with its delimiter code and close span.
    let mut stack = vec![(input.into_iter(), 0, None)];
    while let Some((trees, _, _)) = stack.last_mut() {
        match trees.next() {
            Some(TokenTree::Group(group)) => {
                let code = delimiter_code(&group);
                put_record_header(&mut bytes, INPUT_OPEN, code, 0);
                let trees = group.stream().into_iter();
                let close = group.span_close();
                inputs.push(InputToken::Open(group.span(), Some(group)));
                stack.push((trees, code, Some(close)));
            }
            Some(tree) => {
                record_tree(&mut bytes, &tree);
                inputs.push(InputToken::Tree(tree));
            }
            None => {
                if let Some((_, code, Some(close))) = stack.pop() {
                    put_record_header(&mut bytes, INPUT_CLOSE, code, 0);
                    inputs.push(InputToken::Close(close));
                }
            }
        }
    }
    (bytes, inputs)
}

fn record_tree(bytes: &mut Vec<u8>, tree: &TokenTree) {
    match tree {
        TokenTree::Ident(ident) => record_text(bytes, INPUT_IDENT, ident),
        TokenTree::Punct(punct) => {
            let spacing = match punct.spacing() {
                Spacing::Alone => SPACING_ALONE,
                Spacing::Joint => SPACING_JOINT,
            };
            let mut utf8 = [0; 4];
            let text = punct.as_char().encode_utf8(&mut utf8);
            let size = text.len() as u32;
            put_record_header(bytes, INPUT_PUNCT, spacing, size);
            bytes.extend_from_slice(text.as_bytes());
        }
        TokenTree::Literal(literal) => record_text(bytes, INPUT_LITERAL, literal),
        TokenTree::Group(_) => unreachable!("groups are flattened by the caller"),
    }
}

// A record whose text is the token as it displays, written straight into the
// buffer (no string per token); the size is filled in afterwards.
fn record_text(bytes: &mut Vec<u8>, kind: u8, token: &dyn std::fmt::Display) {
    use std::io::Write;
    let header = bytes.len();
    put_record_header(bytes, kind, 0, 0);
    let start = bytes.len();
    write!(bytes, "{token}").expect("writing to a Vec cannot fail");
    let size = u32::try_from(bytes.len() - start).expect("zil: token text longer than 4 GiB");
    bytes[header + 2..start].copy_from_slice(&size.to_le_bytes());
}

fn delimiter_code(group: &Group) -> u8 {
    match group.delimiter() {
        Delimiter::Parenthesis => DELIMITER_PAREN,
        Delimiter::Bracket => DELIMITER_BRACKET,
        Delimiter::Brace => DELIMITER_BRACE,
        Delimiter::None => DELIMITER_NONE,
    }
}

fn delimiter_from_code(code: u8) -> Delimiter {
    match code {
        DELIMITER_PAREN => Delimiter::Parenthesis,
        DELIMITER_BRACKET => Delimiter::Bracket,
        DELIMITER_BRACE => Delimiter::Brace,
        DELIMITER_NONE => Delimiter::None,
        _ => panic!("{}", MALFORMED),
    }
}

impl Op<'_> {
    fn text(&self) -> &str {
        std::str::from_utf8(self.text).expect(MALFORMED)
    }
}

fn input_index(inputs: &[InputToken], index: u32) -> usize {
    usize::try_from(index)
        .ok()
        .filter(|&i| i < inputs.len())
        .expect(MALFORMED)
}

fn span_of(inputs: &[InputToken], call_site: Span, reference: u32) -> Span {
    if reference == CALL_SITE {
        return call_site;
    }
    match &inputs[input_index(inputs, reference)] {
        InputToken::Tree(tree) => tree.span(),
        InputToken::Open(span, _) => *span,
        InputToken::Close(span) => *span,
    }
}

// The engine copies each input tree at most once (wire.h), so a group is
// moved into the expansion; a second copy of it is a malformed expansion.
fn copy_of(inputs: &mut [InputToken], index: u32) -> TokenTree {
    let i = input_index(inputs, index);
    match &mut inputs[i] {
        InputToken::Tree(tree) => tree.clone(),
        InputToken::Open(_, group) => TokenTree::Group(group.take().expect(MALFORMED)),
        InputToken::Close(_) => panic!("{}", MALFORMED),
    }
}

// The span of a token the engine creates. Those at the call site name the
// runtime crate where the macro is invoked. Those on an input token are the
// compile-error form: they take the macro's own hygiene (mixed site) at that
// token's location, so that `::core` names the core crate in a 2015 crate too
// (where a leading `::` at the user's span names the crate root), while rustc
// still reports the message on the same tokens. All of them, the brace group
// too: a diagnostic covers the run from the path to the group only when both
// ends share one hygiene.
fn created_span(inputs: &[InputToken], call_site: Span, reference: u32) -> Span {
    let span = span_of(inputs, call_site, reference);
    if reference == CALL_SITE {
        return span;
    }
    Span::mixed_site().located_at(span)
}

fn new_ident(text: &str, span: Span) -> Ident {
    match text.strip_prefix("r#") {
        Some(raw) => Ident::new_raw(raw, span),
        None => Ident::new(text, span),
    }
}

fn spacing_from_code(code: u8) -> Spacing {
    match code {
        SPACING_ALONE => Spacing::Alone,
        SPACING_JOINT => Spacing::Joint,
        _ => panic!("{}", MALFORMED),
    }
}

fn new_punct(op: &Op<'_>, span: Span) -> Punct {
    let mut chars = op.text().chars();
    let c = chars.next().expect(MALFORMED);
    assert!(chars.next().is_none(), "{}", MALFORMED);
    let mut punct = Punct::new(c, spacing_from_code(op.aux));
    punct.set_span(span);
    punct
}

fn new_literal(mut literal: Literal, span: Span) -> Literal {
    literal.set_span(span);
    literal
}

// A group being rebuilt: its delimiter, its span, and where its trees start
// in the rebuild's one tree vector.
struct OpenGroup {
    delimiter: Delimiter,
    span: Span,
    first_tree: usize,
}

// Replays the engine's operations; the bottom of the stack is the expansion.
//
// Every call into the compiler's token API is a round trip through its
// proc-macro server, and this crate runs unoptimised in users' debug builds,
// so the rebuild makes as few as it can: identifiers and punctuation are made
// on this side (no call), and each group's trees become its stream in one
// call. The trees of all open groups share one vector, so a group costs no
// allocation of its own.
fn rebuild(ops: &[u8], inputs: &mut [InputToken]) -> TokenStream {
    let call_site = Span::call_site();
    let mut trees: Vec<TokenTree> = Vec::new();
    let mut stack = Vec::new();
    let mut pos = 0;
    while pos < ops.len() {
        let (op, next) = read_op(ops, pos).expect(MALFORMED);
        pos = next;
        let tree = match op.code {
            OP_IDENT => TokenTree::Ident(new_ident(
                op.text(),
                created_span(inputs, call_site, op.span),
            )),
            OP_PUNCT => TokenTree::Punct(new_punct(&op, created_span(inputs, call_site, op.span))),
            OP_LITERAL => {
                let literal = op.text().parse::<Literal>().expect(MALFORMED);
                TokenTree::Literal(new_literal(
                    literal,
                    created_span(inputs, call_site, op.span),
                ))
            }
            OP_STRING => {
                let literal = Literal::string(op.text());
                TokenTree::Literal(new_literal(
                    literal,
                    created_span(inputs, call_site, op.span),
                ))
            }
            OP_OPEN => {
                stack.push(OpenGroup {
                    delimiter: delimiter_from_code(op.aux),
                    span: created_span(inputs, call_site, op.span),
                    first_tree: trees.len(),
                });
                continue;
            }
            OP_CLOSE => {
                let open = stack.pop().expect(MALFORMED);
                let stream = trees.drain(open.first_tree..).collect();
                let mut group = Group::new(open.delimiter, stream);
                group.set_span(open.span);
                TokenTree::Group(group)
            }
            OP_COPY => copy_of(inputs, op.span),
            _ => panic!("{}", MALFORMED),
        };
        trees.push(tree);
    }
    assert!(stack.is_empty(), "{}", MALFORMED);
    trees.into_iter().collect()
}
