//! Reads `data/mime_types.tsv` (file extension, a tab, MIME type) and writes
//! the table as a `zil::Map` expression to `$OUT_DIR/mime_types.rs`, which
//! src/lib.rs includes.

use std::fs::File;
use std::io::{BufWriter, Write};
use std::path::{Path, PathBuf};

use zil_codegen::{Literal, MapBuilder};

const DATA: &str = "data/mime_types.tsv";

/// The (extension, type) pairs of the data file; blank lines and lines
/// starting with `#` are skipped. A malformed line stops the build with its
/// line number.
fn read_table(text: &str) -> Vec<(&str, &str)> {
    let mut table = Vec::new();
    for (number, line) in text.lines().enumerate() {
        if line.trim().is_empty() || line.starts_with('#') {
            continue;
        }
        let Some((extension, mime)) = line.split_once('\t') else {
            panic!("{}:{}: expected `extension<TAB>type`", DATA, number + 1);
        };
        table.push((extension, mime));
    }
    table
}

fn main() {
    println!("cargo:rerun-if-changed={}", DATA);
    let text = std::fs::read_to_string(DATA).expect("the data file is readable");
    let table = read_table(&text);

    let mut types = MapBuilder::with_capacity(table.len());
    for (extension, mime) in &table {
        types.entry(*extension, &Literal(*mime).to_string());
    }
    let code = match types.build() {
        Ok(code) => code,
        Err(error) => panic!("{}: {}", DATA, error),
    };

    let out = PathBuf::from(std::env::var("OUT_DIR").unwrap());
    let path = Path::new(&out).join("mime_types.rs");
    let mut file = BufWriter::new(File::create(&path).expect("OUT_DIR is writable"));
    writeln!(file, "{}", code)
        .and_then(|()| file.flush())
        .expect("the table is written");
}
