// A map key must be followed by `=>`.
use zil::{zil_map, zil_ordered_map};

static VALUE_WITHOUT_ARROW: zil::Map<&str, u8> = zil_map! { "a" 1 };
static WRITTEN_LIKE_A_SET: zil::Map<&str, ()> = zil_map! { "a", "b" };
// A syntax error is found before the duplicate check runs.
static BEFORE_DUPLICATES: zil::OrderedMap<&str, u8> =
    zil_ordered_map! { "a" => 1, "a" => 2, "b" 3 };
// At the end of the input the whole invocation is marked.
static KEY_ALONE: zil::Map<&str, u8> = zil_map! { "a" };

fn main() {}
