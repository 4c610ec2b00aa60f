//! Writes a `zil::Map<&str, u32>` of many string keys to a file, as a build
//! script of a large table would, and reports how long each phase took.
//!
//! ```sh
//! cargo run --release -p zil_codegen --example scale -- [--fast] 1000000 /tmp/table.rs
//! cargo run --release -p zil_codegen --example scale -- --data 1000000 /tmp/table.tsv
//! ```
//!
//! The keys are distinct pseudo-random words of 6 to 16 lower-case letters
//! (a fixed seed, so every run writes the same file); the value of the key at
//! position i is `i` (a `u32`). The file holds one item,
//! `pub static TABLE: zil::Map<&str, u32> = …;`, or with `--fast`
//! `pub static TABLE: zil::FastMap<&str, u32> = …;`. With `--data` it is
//! instead the data file of the same entries (`KEY<TAB>VALUE` lines), for
//! `zil-expand --data` to build the same table from.

use std::fmt::Write as _;
use std::fs::File;
use std::io::{BufWriter, Write};
use std::time::Instant;

/// SplitMix64: a fixed, well-spread stream of words.
struct SplitMix(u64);

impl SplitMix {
    fn next(&mut self) -> u64 {
        self.0 = self.0.wrapping_add(0x9E37_79B9_7F4A_7C15);
        let mut z = self.0;
        z = (z ^ (z >> 30)).wrapping_mul(0xBF58_476D_1CE4_E5B9);
        z = (z ^ (z >> 27)).wrapping_mul(0x94D0_49BB_1331_11EB);
        z ^ (z >> 31)
    }
}

/// Distinct words of 6 to 16 lower-case letters: 1 to 11 random letters,
/// then the position in base 26 as five letters, which keeps them distinct.
fn words(count: usize) -> Vec<String> {
    assert!(count <= 26usize.pow(5), "five letters number 26^5 words");
    let mut random = SplitMix(42);
    (0..count)
        .map(|i| {
            let bits = random.next();
            let len = 1 + (bits % 11) as usize;
            let mut word = String::with_capacity(len + 5);
            let mut letters = bits / 11;
            for _ in 0..len {
                word.push(char::from(b'a' + (letters % 26) as u8));
                letters /= 26;
            }
            let mut position = i;
            for _ in 0..5 {
                word.push(char::from(b'a' + (position % 26) as u8));
                position /= 26;
            }
            word
        })
        .collect()
}

fn main() {
    let mut args = std::env::args().skip(1).peekable();
    let mut fast = false;
    let mut data = false;
    while let Some(flag) = args.next_if(|arg| arg.starts_with("--")) {
        match flag.as_str() {
            "--fast" => fast = true,
            "--data" => data = true,
            _ => panic!("unknown option {}", flag),
        }
    }
    let count: usize = args
        .next()
        .map_or(1_000_000, |n| n.parse().expect("a count of keys"));
    let path = args.next().unwrap_or_else(|| "table.rs".to_string());
    let keys = words(count);
    if data {
        let mut file = BufWriter::new(File::create(&path).expect("the output file"));
        for (i, key) in keys.iter().enumerate() {
            writeln!(file, "{}\t{}", key, i).expect("the data file is written");
        }
        file.flush().expect("the data file is written");
        return;
    }

    let start = Instant::now();
    let mut map = zil_codegen::MapBuilder::with_capacity(count);
    let mut value = String::new();
    for (i, key) in keys.iter().enumerate() {
        value.clear();
        write!(value, "{}", i).unwrap();
        map.entry(key.as_str(), &value);
    }
    let filled = start.elapsed();
    if fast {
        map.fast();
    }
    let code = map.build().expect("distinct keys");
    let built = start.elapsed();
    let mut file = BufWriter::new(File::create(&path).expect("the output file"));
    let ty = if fast { "FastMap" } else { "Map" };
    writeln!(file, "pub static TABLE: zil::{}<&str, u32> = {};", ty, code)
        .and_then(|()| file.flush())
        .expect("the table is written");
    let written = start.elapsed();

    eprintln!(
        "{} keys{}: fill {:.3} s, build {:.3} s, write {:.3} s, total {:.3} s -> {}",
        count,
        if fast { " (fast)" } else { "" },
        filled.as_secs_f64(),
        (built - filled).as_secs_f64(),
        (written - built).as_secs_f64(),
        written.as_secs_f64(),
        path
    );
}
