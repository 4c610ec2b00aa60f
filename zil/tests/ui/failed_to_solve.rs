// Distinct keys of different kinds that feed the hash the same bytes can
// never get slots of their own. (Such a body mixes key types and could not
// compile anyway; the diagnostic says why the macro gave up.)
use zil::{zil_map, zil_ordered_set, zil_set};

static TEXT_AND_BYTES: zil::Set<&str> = zil_set! { "a", b"a" };
static CHAR_AND_NUMBER: zil::OrderedSet<char> = zil_ordered_set! { 'x', 'a', 97u32 };
static ONE_AND_TRUE: zil::Map<u8, ()> = zil_map! { 1u8 => (), 2u8 => (), true => () };

fn main() {}
