// The body ends where a key or value is still required: the whole invocation
// is marked.
use zil::{zil_map, zil_ordered_map};

static NO_VALUE: zil::Map<&str, u8> = zil_map! { "a" => };
static LAST_VALUE: zil::OrderedMap<&str, u8> = zil_ordered_map! { "a" => 1, "b" => };
static HALF_A_SUM: zil::Map<&str, u8> = zil_map! { "a" => 1 + };

fn main() {}
