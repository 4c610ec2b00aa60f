// Other syntax errors inside a value carry the expression parser's own
// message, on the token at fault.
use zil::zil_map;

static CHAINED: zil::Map<&str, bool> = zil_map! { "a" => 1 < 2 < 3 };
static OPEN_RANGE: zil::Map<&str, std::ops::RangeInclusive<u8>> =
    zil_map! { "a" => 1..=, "b" => 2..=3 };
static FIELD: zil::Map<&str, u8> = zil_map! { "a" => (1, 2).+ };

fn main() {}
