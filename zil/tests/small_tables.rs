//! The two ways a lookup can find its entry, the scan of every key that
//! small tables use and the hash that the others use, give the same answer
//! for every probe: random tables of every key kind and of every size from
//! 0 to 40 (both sides of the threshold), probed with every key and with as
//! many keys of the same kind that the table lacks.
//!
//! The tables are built here, at run time, by a plain hash-and-displace
//! search over the runtime's own `hash` and `displace` (any state that
//! gives every key a slot of its own serves: lookups depend only on the
//! arithmetic, not on how the state was found), so that the keys can be
//! random rather than fixed in the source.

use std::collections::HashSet;
use std::fmt::Debug;
use std::hash::Hash;

use zil::{displace, hash, Map, OrderedMap, ZilBorrow, ZilHash};

#[path = "support/splitmix.rs"]
mod splitmix;
use splitmix::Rng;

impl Rng {
    /// Bytes of a length from 0 to `max` over a small alphabet, so that
    /// keys often share lengths and prefixes.
    fn bytes(&mut self, max: usize) -> Vec<u8> {
        let len = self.below(max + 1);
        (0..len).map(|_| b"abc\0\xff"[self.below(5)]).collect()
    }
}

/// A hash state for `keys`: the hash key, one displacement pair per bucket
/// of five keys, and for each slot the position of the key placed there.
fn solve<K: ZilHash>(keys: &[K], rng: &mut Rng) -> (u64, Vec<(u32, u32)>, Vec<usize>) {
    let n = keys.len();
    let b = (n + 4) / 5;
    'attempt: for _ in 0..1000 {
        let key = rng.next();
        let hashes: Vec<_> = keys.iter().map(|k| hash(k, key)).collect();
        let mut buckets: Vec<Vec<usize>> = vec![Vec::new(); b];
        for (i, h) in hashes.iter().enumerate() {
            buckets[(h.select % b as u32) as usize].push(i);
        }
        let mut order: Vec<usize> = (0..b).collect();
        order.sort_by_key(|&bucket| std::cmp::Reverse(buckets[bucket].len()));
        let mut slots: Vec<Option<usize>> = vec![None; n];
        let mut disps = vec![(0u32, 0u32); b];
        for bucket in order {
            let members = &buckets[bucket];
            let placed = (0..n as u32)
                .flat_map(|d1| (0..n as u32).map(move |d2| (d1, d2)))
                .find_map(|(d1, d2)| {
                    let mut taken = Vec::with_capacity(members.len());
                    for &i in members {
                        let h = hashes[i];
                        let slot = (displace(h.scale, h.offset, d1, d2) % n as u32) as usize;
                        if slots[slot].is_some() || taken.contains(&slot) {
                            return None;
                        }
                        taken.push(slot);
                    }
                    Some(((d1, d2), taken))
                });
            let Some((pair, taken)) = placed else {
                continue 'attempt;
            };
            disps[bucket] = pair;
            for (&i, slot) in members.iter().zip(taken) {
                slots[slot] = Some(i);
            }
        }
        return (key, disps, slots.into_iter().map(Option::unwrap).collect());
    }
    panic!("no hash state found for {n} keys");
}

/// Random distinct keys of one kind, with their `Map` and `OrderedMap`.
fn tables<K>(keys: &[K], rng: &mut Rng) -> (Map<K, usize>, OrderedMap<K, usize>)
where
    K: ZilHash + Clone + 'static,
{
    let (key, disps, idxs) = solve(keys, rng);
    let disps: &'static [(u32, u32)] = Vec::leak(disps);
    let in_slots: Vec<(K, usize)> = idxs.iter().map(|&i| (keys[i].clone(), i)).collect();
    let in_order: Vec<(K, usize)> = keys.iter().cloned().zip(0..).collect();
    let map = Map {
        key,
        disps,
        entries: Vec::leak(in_slots),
    };
    let ordered = OrderedMap {
        key,
        disps,
        idxs: Vec::leak(idxs),
        entries: Vec::leak(in_order),
    };
    (map, ordered)
}

/// For tables of 0 to `max_size` keys drawn by `draw`, every key and as many
/// absent probes: the scan, the hash and the lookup that picks between them
/// agree with the key's position, or all find nothing.
fn check_kind<K>(seed: u64, max_size: usize, mut draw: impl FnMut(&mut Rng) -> K)
where
    K: ZilHash + ZilBorrow<K> + Clone + Eq + Hash + Debug + 'static,
{
    let mut rng = Rng(seed);
    for size in 0..=max_size {
        // Every kind below has more than `max_size` distinct keys.
        for _ in 0..4 {
            let mut seen = HashSet::new();
            let mut keys = Vec::new();
            while keys.len() < size {
                let key = draw(&mut rng);
                if seen.insert(key.clone()) {
                    keys.push(key);
                }
            }
            let (map, ordered) = tables(&keys, &mut rng);
            for (i, k) in keys.iter().enumerate() {
                let slot = map.entries.iter().position(|(s, _)| s == k);
                assert!(slot.is_some());
                assert_eq!(map.__hashed_position(k), slot, "hashed {k:?} of {keys:?}");
                assert_eq!(map.__scanned_position(k), slot, "scanned {k:?} of {keys:?}");
                assert_eq!(map.get(k), Some(&i), "Map.get({k:?}) of {keys:?}");
                assert_eq!(ordered.__hashed_position(k), Some(i), "{k:?} of {keys:?}");
                assert_eq!(ordered.__scanned_position(k), Some(i), "{k:?} of {keys:?}");
                assert_eq!(ordered.get_index_of(k), Some(i), "{k:?} of {keys:?}");
            }
            let mut misses = 0;
            for _ in 0..1000 {
                if misses == size.max(8) {
                    break;
                }
                let probe = draw(&mut rng);
                if seen.contains(&probe) {
                    continue;
                }
                misses += 1;
                assert_eq!(map.__hashed_position(&probe), None, "{probe:?} in {keys:?}");
                assert_eq!(
                    map.__scanned_position(&probe),
                    None,
                    "{probe:?} in {keys:?}"
                );
                assert_eq!(map.get(&probe), None, "{probe:?} in {keys:?}");
                assert_eq!(
                    ordered.__hashed_position(&probe),
                    None,
                    "{probe:?} in {keys:?}"
                );
                assert_eq!(ordered.get_index_of(&probe), None, "{probe:?} in {keys:?}");
            }
        }
    }
}

const MAX: usize = 40;

#[test]
fn text_and_byte_string_keys() {
    check_kind(1, MAX, |rng| -> &'static str {
        let bytes: Vec<u8> = rng.bytes(12).into_iter().map(|b| b & 0x7f).collect();
        Box::leak(String::from_utf8(bytes).unwrap().into_boxed_str())
    });
    check_kind(2, MAX, |rng| -> &'static [u8] { Vec::leak(rng.bytes(12)) });
    // Long keys of lengths on both sides of 64, where the comparison of
    // byte strings leaves its word loop, differing in one early byte.
    check_kind(18, MAX, |rng| -> &'static [u8] {
        let mut key = vec![b'x'; 58 + rng.below(12)];
        key[rng.below(4)] = rng.next() as u8 & 3;
        Vec::leak(key)
    });
}

#[test]
fn fixed_length_byte_keys() {
    check_kind(3, MAX, |rng| -> [u8; 3] {
        std::array::from_fn(|_| b"ab\0\xff"[rng.below(4)])
    });
    check_kind(4, MAX, |rng| -> [u8; 16] {
        let mut key = [b'k'; 16];
        key[rng.below(16)] = rng.next() as u8;
        key[rng.below(16)] = rng.next() as u8;
        key
    });
    check_kind(5, MAX, |rng| -> &'static [u8; 2] {
        Box::leak(Box::new([rng.next() as u8 & 7, rng.next() as u8 & 7]))
    });
}

#[test]
fn integer_char_and_bool_keys() {
    // Small ranges, so that misses lie among the keys.
    check_kind(6, MAX, |rng| rng.below(100) as u8);
    check_kind(7, MAX, |rng| rng.below(100) as i8 - 50);
    check_kind(8, MAX, |rng| rng.below(200) as u16);
    check_kind(9, MAX, |rng| rng.below(200) as i16 - 100);
    check_kind(10, MAX, |rng| rng.next() as u32 % 300);
    check_kind(11, MAX, |rng| rng.next() as i32);
    check_kind(12, MAX, |rng| rng.next() % 500);
    check_kind(13, MAX, |rng| rng.next() as i64);
    check_kind(14, MAX, |rng| {
        u128::from(rng.next()) << 64 | u128::from(rng.next() % 3)
    });
    check_kind(15, MAX, |rng| (rng.next() % 400) as i128 - 200);
    check_kind(16, MAX, |rng| {
        char::from_u32(0x60 + rng.below(64) as u32).unwrap()
    });
    check_kind(17, 2, |rng| rng.next() % 2 == 0);
}
