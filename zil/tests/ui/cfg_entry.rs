// `cfg` cannot leave an entry out of a table: the attribute gets one clear
// error instead of type errors in the expansion.
use zil::zil_map;

static FEATURES: zil::Map<&str, u8> = zil_map! {
    #[cfg(any())]
    "left out" => 1,
    "kept" => 2,
};

static VALUES: zil::Map<&str, u8> = zil_map! {
    "a" => #[cfg_attr(test, allow(unused))] 1,
};

fn main() {}
