// Syntax that rustc parses behind a feature gate passes through the macro
// unchanged, so that on stable Rust the user meets rustc's own feature-gate
// error on the value, as in plain code.
use zil::zil_map;

struct S {
    f: u8,
}

static POSTFIX_MATCH: zil::Map<&str, u8> = zil_map! { "k" => 1u8.match { n => n } };

fn main() {
    let _try_block = zil_map! { "k" => (|| try { 1 }) as fn() -> Option<u8> };
    let _try_argument = zil_map! { "k" => |x: Option<u8>| Some(try { x? }).flatten() };
    let _offset = zil_map! { "k" => || builtin # offset_of(S, f) };
    let _const_closure = zil_map! { "k" => const || 1 };
    let _binder = zil_map! { "k" => for<'a> |x: &'a u8| -> u8 { *x } };
    let _box_pattern = zil_map! { "k" => |box x: Box<u8>| x };
    let _ = (&POSTFIX_MATCH, S { f: 0 }.f);
}
