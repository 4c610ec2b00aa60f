//! The four macros' fast tables (`#![fast]`), over every key kind: each key
//! is found with its value, misses are absent, the ordered forms keep the
//! input order, and for a few hundred random probes every fast table
//! answers exactly as the contract's table of the same entries.

use std::fmt::Debug;

use zil::{
    zil_map, zil_ordered_map, zil_ordered_set, zil_set, FastMap, FastOrderedMap, FastOrderedSet,
    FastSet, Map, OrderedMap, OrderedSet, Set, ZilBorrow, ZilHash,
};

#[path = "support/splitmix.rs"]
mod splitmix;
use splitmix::Rng;

/// The eight tables of one key kind, fast and contract, each over the same
/// keys in the same order; a map's value is its key's source text.
struct Tables<K: 'static> {
    keys: &'static [K],
    texts: &'static [&'static str],
    fast_map: &'static FastMap<K, &'static str>,
    map: &'static Map<K, &'static str>,
    fast_ordered_map: &'static FastOrderedMap<K, &'static str>,
    ordered_map: &'static OrderedMap<K, &'static str>,
    fast_set: &'static FastSet<K>,
    set: &'static Set<K>,
    fast_ordered_set: &'static FastOrderedSet<K>,
    ordered_set: &'static OrderedSet<K>,
}

/// `kind! { name: K; (key), (key), … }` declares the module `name` with the
/// key type `K`, the keys, their source texts and the eight tables.
macro_rules! kind {
    ($name:ident: $k:ty; $(($($key:tt)+)),+ $(,)?) => {
        mod $name {
            use super::*;

            static KEYS: &[$k] = &[$($($key)+),+];
            static TEXTS: &[&str] = &[$(stringify!($($key)+)),+];
            static FAST_MAP: FastMap<$k, &str> =
                zil_map! { #![fast] $($($key)+ => stringify!($($key)+)),+ };
            static MAP: Map<$k, &str> = zil_map! { $($($key)+ => stringify!($($key)+)),+ };
            static FAST_ORDERED_MAP: FastOrderedMap<$k, &str> =
                zil_ordered_map! { #![fast] $($($key)+ => stringify!($($key)+)),+ };
            static ORDERED_MAP: OrderedMap<$k, &str> =
                zil_ordered_map! { $($($key)+ => stringify!($($key)+)),+ };
            static FAST_SET: FastSet<$k> = zil_set! { #![fast] $($($key)+),+ };
            static SET: Set<$k> = zil_set! { $($($key)+),+ };
            static FAST_ORDERED_SET: FastOrderedSet<$k> =
                zil_ordered_set! { #![fast] $($($key)+),+ };
            static ORDERED_SET: OrderedSet<$k> = zil_ordered_set! { $($($key)+),+ };

            pub fn tables() -> Tables<$k> {
                Tables {
                    keys: KEYS,
                    texts: TEXTS,
                    fast_map: &FAST_MAP,
                    map: &MAP,
                    fast_ordered_map: &FAST_ORDERED_MAP,
                    ordered_map: &ORDERED_MAP,
                    fast_set: &FAST_SET,
                    set: &SET,
                    fast_ordered_set: &FAST_ORDERED_SET,
                    ordered_set: &ORDERED_SET,
                }
            }
        }
    };
}

kind! {
    text: &'static str;
    (""), ("a"), ("b"), ("ab"), ("ba"), ("é"), ("日本語"), ("zil"), ("a\0"), (" "), ("\n"),
    ("continue"), ("0123456789abcdef"), ("0123456789abcdefg"), ("xxxxxxxxxxxxxxx"),
    ("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"), ("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"),
    ("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"), ("long text key number one of many bytes"),
    ("long text key number two of many bytes"),
}

kind! {
    byte_slices: &'static [u8];
    (b""), (b"a"), (b"\x00"), (b"\xff\x00"), (b"ab"), (b"abc"), (b"abcd"), (b"\n"),
    (b"0123456789abcdef"), (b"0123456789abcdefX"),
    (b"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"), (b"\x80\x81\x82"), (b"\\"), (b"z"), (b"zz"),
    (b"zzz"), (b"zzzz"), (b"zzzzz"), (b"zzzzzzzzz"), (b"hello"),
}

kind! {
    byte_strings: &'static [u8; 3];
    (b"aax"), (b"abb"), (b"acy"), (b"axb"), (b"axz"), (b"bbz"), (b"bxz"), (b"byz"), (b"bza"),
    (b"cxx"), (b"xab"), (b"xbx"), (b"xyx"), (b"xza"), (b"xzc"), (b"yba"), (b"yby"), (b"zaa"),
    (b"zca"), (b"zzy"),
}

kind! {
    byte_arrays: [u8; 2];
    (*b"ab"), ([1, 2]), ([3u8, 4u8]), ([255, 0]), ([0, 0]), ([0u8, 1]), (*b"zz"), ([97, 97]),
    ([128, 127]), ([255u8, 255u8]), ([243, 198]), ([102, 174]), ([74, 209]), ([149, 186]),
    ([231, 197]), ([162, 248]), ([197, 136]), ([13, 47]), ([81, 253]), ([1, 251]),
}

kind! {
    chars: char;
    ('a'), ('b'), ('\0'), ('\u{10FFFF}'), ('é'), ('日'), ('\n'), ('\''), ('z'), ('0'),
    ('\u{80}'), ('\u{D7FF}'), ('\u{E000}'), ('\u{FFFF}'), ('\u{10000}'), ('A'), (' '), ('~'),
    ('ß'), ('😀'),
}

kind! {
    bools: bool;
    (true), (false),
}

kind! {
    i8s: i8;
    (-128i8), (127i8), (0i8), (1i8), (2i8), (-1i8), (-2i8), (-93i8), (-15i8), (35i8), (-71i8),
    (-36i8), (-41i8), (50i8), (42i8), (49i8), (28i8), (-3i8), (-76i8), (-42i8),
}

kind! {
    i16s: i16;
    (-32768i16), (32767i16), (0i16), (1i16), (2i16), (-1i16), (-2i16), (-24164i16), (-9960i16),
    (23424i16), (16367i16), (-11812i16), (-27959i16), (-1108i16), (20580i16), (-11392i16),
    (-30899i16), (12662i16), (31576i16), (16457i16),
}

kind! {
    i32s: i32;
    (-2147483648i32), (2147483647i32), (0i32), (1i32), (2i32), (-1i32), (-2i32), (716985383i32),
    (-1091471414i32), (265500906i32), (1036860636i32), (-910615583i32), (1517442803i32),
    (680435553i32), (-1998184291i32), (-1079778259i32), (-453010472i32), (1590794196i32),
    (981277355i32), (-1935303201i32),
}

kind! {
    i64s: i64;
    (-9223372036854775808i64), (9223372036854775807i64), (0i64), (1i64), (2i64), (-1i64),
    (-2i64), (5445816609306321818i64), (-1363537248555642564i64), (-3542194028158990109i64),
    (1630922242773363264i64), (2653728347908987611i64), (7482125597702427124i64),
    (-6604542983407695832i64), (-7490506456683300178i64), (2614586132099968214i64),
    (-6625591537285673297i64), (-6889341637105425630i64), (8155131681727416303i64),
    (2235764502689233287i64),
}

kind! {
    i128s: i128;
    (-170141183460469231731687303715884105728i128),
    (170141183460469231731687303715884105727i128), (0i128), (1i128), (2i128), (-1i128),
    (-2i128), (-41578856271521281692782818987486758836i128),
    (87471673574120115288420685709341421354i128), (146045965263854038392974067473132628976i128),
    (-148536170930720442214137820265750665519i128),
    (-86870328604611461582517927475980715817i128),
    (-64600155354282076921151502821547532298i128),
    (107082887384769203810125090714798162789i128),
    (-147915668757988805149518118093312577289i128),
    (-146200892038239949202090619143485140120i128),
    (-22487257454070794829956387081297917882i128),
    (-58699091049440294715910943097405103531i128),
    (-111324164867080518193342158317172216004i128),
    (132875530361616633002545467991389027902i128),
}

kind! {
    u8s: u8;
    (0u8), (255u8), (1u8), (b'\x02'), (254u8), (230u8), (134u8), (125u8), (246u8), (197u8),
    (156u8), (195u8), (3u8), (82u8), (160u8), (103u8), (159u8), (200u8), (74u8), (46u8),
}

kind! {
    u16s: u16;
    (0u16), (65535u16), (1u16), (2u16), (65534u16), (22979u16), (10422u16), (39662u16),
    (49207u16), (60601u16), (14184u16), (21815u16), (56790u16), (26977u16), (43947u16),
    (48755u16), (24747u16), (34192u16), (10747u16), (3747u16),
}

kind! {
    u32s: u32;
    (0u32), (4294967295u32), (1u32), (2u32), (4294967294u32), (858482529u32), (1627772424u32),
    (4040413199u32), (2005602272u32), (1876389598u32), (1169956728u32), (4126546848u32),
    (147645502u32), (3026229671u32), (81552232u32), (168656978u32), (2610747572u32),
    (3008228587u32), (2338199870u32), (1326984365u32),
}

kind! {
    u64s: u64;
    (0u64), (18446744073709551615u64), (1u64), (2u64), (18446744073709551614u64),
    (6826110412535382689u64), (15169616655626544705u64), (15509947036429960902u64),
    (3460126913132186278u64), (17066218738336476360u64), (14604224295915797423u64),
    (10737293877756129732u64), (12139470481218593525u64), (1100264544786210081u64),
    (11442188247763652741u64), (6234916941750226712u64), (2831042151176794477u64),
    (6644350257819129913u64), (1083936428606684807u64), (10796503890502255318u64),
}

kind! {
    u128s: u128;
    (0u128), (340282366920938463463374607431768211455u128), (1u128), (2u128),
    (340282366920938463463374607431768211454u128),
    (222263333848072393525049338201441219571u128),
    (138977370934533316979332471207647544608u128),
    (281507364987330462066684478056628284351u128),
    (247635083412201274946003622301713959337u128),
    (125392160014747767747036797657358102396u128),
    (289565104386197059739805258991305380600u128),
    (132759765554056016616354310599275649817u128),
    (119751625009999520881122491932202882690u128), (54946769858163517488702975702840612093u128),
    (203954891585446162491688848191275630622u128),
    (338293889318071753512321676384539404706u128),
    (251830117453890741476216498911356601228u128),
    (221448559300171275630161805764265818889u128),
    (281442499948303281706250160223360741636u128), (90340589824715301731607033380998622487u128),
}

/// A random probe of a key type: mostly keys that no table holds.
trait Draw: Sized {
    fn draw(rng: &mut Rng) -> Self;
}

/// Short texts over a few characters (so that some probes are keys or
/// near them), and some up to 40 bytes long.
fn draw_text(rng: &mut Rng) -> String {
    const CHARS: [char; 8] = ['a', 'b', 'x', 'z', 'é', '\0', ' ', '\n'];
    let len = if rng.below(2) == 0 {
        rng.below(4)
    } else {
        rng.below(41)
    };
    (0..len).map(|_| CHARS[rng.below(CHARS.len())]).collect()
}

fn draw_bytes(rng: &mut Rng, len: usize) -> Vec<u8> {
    const BYTES: [u8; 8] = [0, 1, 2, 97, 98, 122, 0x80, 0xff];
    (0..len)
        .map(|_| {
            if rng.below(2) == 0 {
                BYTES[rng.below(BYTES.len())]
            } else {
                rng.next() as u8
            }
        })
        .collect()
}

impl Draw for &'static str {
    fn draw(rng: &mut Rng) -> Self {
        Box::leak(draw_text(rng).into_boxed_str())
    }
}

impl Draw for &'static [u8] {
    fn draw(rng: &mut Rng) -> Self {
        let len = rng.below(41);
        Box::leak(draw_bytes(rng, len).into_boxed_slice())
    }
}

impl<const N: usize> Draw for [u8; N] {
    fn draw(rng: &mut Rng) -> Self {
        draw_bytes(rng, N).try_into().unwrap()
    }
}

impl<const N: usize> Draw for &'static [u8; N] {
    fn draw(rng: &mut Rng) -> Self {
        Box::leak(Box::new(<[u8; N]>::draw(rng)))
    }
}

impl Draw for char {
    fn draw(rng: &mut Rng) -> Self {
        loop {
            let bound = if rng.below(2) == 0 { 0x100 } else { 0x11_0000 };
            if let Some(c) = char::from_u32(rng.below(bound) as u32) {
                return c;
            }
        }
    }
}

impl Draw for bool {
    fn draw(rng: &mut Rng) -> Self {
        rng.below(2) == 0
    }
}

/// Integers near zero (the keys' neighbourhood), or any bits.
macro_rules! draw_int {
    ($($t:ty),*) => {$(
        impl Draw for $t {
            fn draw(rng: &mut Rng) -> Self {
                if rng.below(2) == 0 {
                    (rng.below(7) as $t).wrapping_sub(3)
                } else {
                    (u128::from(rng.next()) << 64 | u128::from(rng.next())) as $t
                }
            }
        }
    )*};
}

draw_int!(i8, i16, i32, i64, i128, u8, u16, u32, u64, u128);

/// The random probes that every kind is checked with.
const PROBES: usize = 400;

/// What is wrong with the fast tables of one kind.
fn faults<K>(name: &str, t: &Tables<K>, rng: &mut Rng) -> Vec<String>
where
    K: ZilHash + ZilBorrow<K> + PartialEq + Debug + Draw + 'static,
{
    let mut faults = Vec::new();
    let mut fault = |what: String| faults.push(format!("{name}: {what}"));
    let n = t.keys.len();
    let lens = [
        t.fast_map.len(),
        t.fast_ordered_map.len(),
        t.fast_set.len(),
        t.fast_ordered_set.len(),
    ];
    if lens != [n; 4] {
        fault(format!("lengths {lens:?}, expected {n}"));
    }
    for (i, (key, text)) in t.keys.iter().zip(t.texts).enumerate() {
        if t.fast_map.get_key_value(key) != Some((key, text)) {
            fault(format!(
                "FastMap: {text} gives {:?}",
                t.fast_map.get_key_value(key)
            ));
        }
        if t.fast_ordered_map.get_index_of(key) != Some(i) {
            fault(format!("FastOrderedMap: {text} not at {i}"));
        }
        if t.fast_ordered_map.get(key) != Some(text) {
            fault(format!(
                "FastOrderedMap: {text} gives {:?}",
                t.fast_ordered_map.get(key)
            ));
        }
        if t.fast_set.get(key) != Some(key) {
            fault(format!("FastSet: {text} not found"));
        }
        if t.fast_ordered_set.get_index_of(key) != Some(i) {
            fault(format!("FastOrderedSet: {text} not at {i}"));
        }
    }
    // Input order, in the ordered forms only.
    if !t.fast_ordered_map.keys().eq(t.keys.iter()) || !t.fast_ordered_set.iter().eq(t.keys) {
        fault("the ordered tables lost the input order".to_string());
    }
    if !t.fast_ordered_map.values().eq(t.texts.iter()) {
        fault("FastOrderedMap's values are not in input order".to_string());
    }
    // Equal to the contract's tables (which checks every entry both ways).
    if *t.fast_map != *t.map || *t.fast_map != *t.ordered_map || *t.fast_ordered_map != *t.map {
        fault("a fast map differs from the contract's".to_string());
    }
    if *t.fast_set != *t.set
        || *t.fast_ordered_set != *t.ordered_set
        || *t.fast_set != *t.ordered_set
    {
        fault("a fast set differs from the contract's".to_string());
    }
    // Random probes, a quarter of them keys: every answer as the contract's.
    for _ in 0..PROBES {
        let probe = if rng.below(4) == 0 {
            &t.keys[rng.below(n)]
        } else {
            &*Box::leak(Box::new(K::draw(rng)))
        };
        if t.fast_map.get_key_value(probe) != t.map.get_key_value(probe)
            || t.fast_ordered_map.get_index_of(probe) != t.ordered_map.get_index_of(probe)
            || t.fast_set.contains(probe) != t.set.contains(probe)
            || t.fast_ordered_set.get_index_of(probe) != t.ordered_set.get_index_of(probe)
        {
            fault(format!(
                "probe {probe:?} answered unlike the contract's tables"
            ));
        }
    }
    faults
}

#[test]
fn fast_tables_of_every_key_kind_answer_as_the_contract_tables() {
    let mut rng = Rng(21);
    let mut all = Vec::new();
    macro_rules! check {
        ($($name:ident),*) => {$(
            all.extend(faults(stringify!($name), &$name::tables(), &mut rng));
        )*};
    }
    check!(
        text,
        byte_slices,
        byte_strings,
        byte_arrays,
        chars,
        bools,
        i8s,
        i16s,
        i32s,
        i64s,
        i128s,
        u8s,
        u16s,
        u32s,
        u64s,
        u128s
    );
    assert!(all.is_empty(), "{}", all.join("\n"));
}

/// Probes of other types than the key type, as for the contract's tables.
#[test]
fn fast_tables_take_the_contract_tables_probes() {
    static NAMES: FastMap<&str, u8> = zil_map! { #![fast] "one" => 1, "two" => 2 };
    static BYTES: FastSet<&[u8]> = zil_set! { #![fast] b"\x89PNG", b"GIF8" };
    assert_eq!(NAMES.get(&String::from("two")), Some(&2));
    assert_eq!(NAMES.get(&"one"), Some(&1));
    assert_eq!(NAMES.get("three"), None);
    assert!(BYTES.contains(&b"GIF8".to_vec()));
    assert!(BYTES.contains(b"GIF8"));
    assert!(!BYTES.contains(&b"GIF9"[..]));
}

/// The empty body gives an empty fast table of each form.
#[test]
fn empty_fast_tables() {
    static MAP: FastMap<u8, u8> = zil_map! { #![fast] };
    static ORDERED_MAP: FastOrderedMap<u8, u8> = zil_ordered_map! { #![fast] };
    static SET: FastSet<&str> = zil_set! { #![fast] };
    static ORDERED_SET: FastOrderedSet<char> = zil_ordered_set! { #![fast] };
    assert!(MAP.is_empty() && ORDERED_MAP.is_empty() && SET.is_empty() && ORDERED_SET.is_empty());
    assert_eq!(MAP.get(&0), None);
    assert_eq!(ORDERED_MAP.get_index_of(&0), None);
    assert!(!SET.contains(""));
    assert_eq!(ORDERED_SET.get_index_of(&'a'), None);
    assert_eq!(MAP, zil_map! {});
}

/// Fast tables as the values of fast and contract tables, and the marker
/// in the nested invocations only.
#[test]
fn nested_fast_tables() {
    static OUTER: FastMap<&str, FastSet<u8>> = zil_map! {
        #![fast]
        "small" => zil_set! { #![fast] 1u8, 2u8 },
        "none" => zil_set! { #![fast] },
        "big" => zil_set! { #![fast] 200u8, 201u8, 202u8 },
    };
    static CONTRACT: OrderedMap<char, FastOrderedMap<i16, &str>> = zil_ordered_map! {
        'a' => zil_ordered_map! { #![fast] -1i16 => "minus one", 1i16 => "one" },
        'b' => zil_ordered_map! { #![fast] 0i16 => "zero" },
    };
    assert!(OUTER["small"].contains(&2));
    assert!(!OUTER["small"].contains(&3));
    assert!(OUTER["none"].is_empty());
    assert_eq!(OUTER["big"], zil_set! { 202u8, 201u8, 200u8 });
    assert_eq!(OUTER.get("huge"), None);
    assert_eq!(CONTRACT[&'a'].get(&-1), Some(&"minus one"));
    assert_eq!(CONTRACT[&'a'].get_index_of(&1), Some(1));
    assert_eq!(CONTRACT[&'b'].get(&0), Some(&"zero"));
    assert!(CONTRACT.keys().copied().eq(['a', 'b']));
}

/// Attributes on fast entries stay on them, as in the contract's tables.
#[test]
fn attributes_on_fast_entries() {
    static DOCUMENTED: FastOrderedMap<&str, u8> = zil_ordered_map! {
        #![fast]
        #[allow(unused)] "a" => 1,
        "b" => #[allow(unused_parens)] (2),
    };
    assert_eq!(DOCUMENTED.get("a"), Some(&1));
    assert_eq!(DOCUMENTED.get_index(1), Some((&"b", &2)));
}
