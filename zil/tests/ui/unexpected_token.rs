// Tokens left over inside a delimited part of a value.
use zil::zil_map;

const V: [u8; 3] = [1, 2, 3];

static REPEAT: zil::Map<&str, [u8; 2]> = zil_map! { "a" => [1; 2 3] };
static INDEX: zil::Map<&str, u8> = zil_map! { "a" => V[1 2] };
static PARENTHESES: zil::Map<&str, u8> = zil_map! { "a" => (1 2) };

fn main() {}
