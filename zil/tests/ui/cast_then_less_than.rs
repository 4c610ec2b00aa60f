// A `<` after a cast type's path opens generic arguments. When they do not
// parse, the error sits on the `<`, in a value as in plain code below.
use zil::zil_map;

fn values(a: u32, b: u8) {
    let _ = zil_map! { "k" => a as u8 < b };
}

fn plain(a: u32, b: u8) -> bool {
    a as u8 < b
}

fn main() {
    values(1, 2);
    plain(1, 2);
}
