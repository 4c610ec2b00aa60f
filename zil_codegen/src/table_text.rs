//! The call into the C++ table writer (src/table_text.h, through
//! src/table_text.cpp): the one writer of a table's text, which
//! `zil-expand --data` uses too.

use core::ffi::c_void;
use core::fmt;

use crate::generate::{HashInputs, TableState};

/// Declares `KeyLiteral`, numbered in the order given, and the list of its
/// names and codes that the test at the end compares with the C++ writer's.
macro_rules! key_literals {
    ($($name:ident,)*) => {
        /// The kinds of key literal the writer writes; the codes of
        /// `KeyLiteral` in src/key_literals.def, where the C++ side lists them.
        #[derive(Clone, Copy, Debug, PartialEq, Eq)]
        #[repr(u32)]
        pub enum KeyLiteral {
            $($name,)*
        }

        #[cfg(test)]
        const KEY_LITERALS: &[(&str, u32)] = &[$((stringify!($name), KeyLiteral::$name as u32),)*];
    };
}

key_literals! {
    Text,
    Bytes,
    ByteArray,
    Char,
    Bool,
    I8,
    I16,
    I32,
    I64,
    I128,
    U8,
    U16,
    U32,
    U64,
    U128,
}

/// Which structure a text builds; the codes of `Shape` in src/table_text.h.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
#[repr(u32)]
pub(crate) enum Shape {
    Map = 0,
    Set = 1,
    OrderedMap = 2,
    OrderedSet = 3,
}

/// The value texts of a map's entries, back to back: entry `i`'s value is
/// `text[ends[i - 1]..ends[i]]` (with `ends[-1]` taken as 0).
#[derive(Default)]
pub(crate) struct Values {
    pub(crate) text: String,
    pub(crate) ends: Vec<usize>,
}

type Write = extern "C" fn(context: *mut c_void, data: *const u8, size: usize) -> bool;

// Status codes of src/table_text.cpp.
const WRITTEN: u32 = 0;
const WRITE_FAILED: u32 = 1;

extern "C" {
    fn zil_codegen_write_table(
        shape: u32,
        kind: u32,
        keys: *const u8,
        keys_size: usize,
        key_ends: *const usize,
        values: *const u8,
        values_size: usize,
        value_ends: *const usize,
        n: usize,
        key: u64,
        disps: *const u32,
        buckets: usize,
        map: *const usize,
        write: Write,
        context: *mut c_void,
    ) -> u32;

    fn zil_codegen_write_fast_table(
        shape: u32,
        kind: u32,
        keys: *const u8,
        keys_size: usize,
        key_ends: *const usize,
        values: *const u8,
        values_size: usize,
        value_ends: *const usize,
        n: usize,
        seed: u64,
        pilots: *const u32,
        buckets: usize,
        map: *const usize,
        write: Write,
        context: *mut c_void,
    ) -> u32;

    fn zil_codegen_write_literal(
        kind: u32,
        input: *const u8,
        size: usize,
        write: Write,
        context: *mut c_void,
    ) -> u32;
}

/// Hands one piece of text to the `fmt::Write` that `context` points to.
extern "C" fn write_piece(context: *mut c_void, data: *const u8, size: usize) -> bool {
    // Nothing may unwind into the C++ caller.
    std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| {
        // SAFETY: `context` is the `&mut &mut dyn fmt::Write` that `call`
        // passed for this call, and the C++ gives `size` readable bytes at
        // `data` that stay valid for the call.
        let out = unsafe { &mut *context.cast::<&mut dyn fmt::Write>() };
        let bytes = unsafe { core::slice::from_raw_parts(data, size) };
        match core::str::from_utf8(bytes) {
            Ok(text) => out.write_str(text).is_ok(),
            Err(_) => false,
        }
    }))
    .unwrap_or(false)
}

/// Runs `f` with the write callback and its context for `out`, and turns
/// the status into a `fmt::Result`.
fn call(out: &mut dyn fmt::Write, f: impl FnOnce(Write, *mut c_void) -> u32) -> fmt::Result {
    let mut out = out;
    let context = (&mut out as *mut &mut dyn fmt::Write).cast::<c_void>();
    match f(write_piece, context) {
        WRITTEN => Ok(()),
        WRITE_FAILED => Err(fmt::Error),
        _ => panic!("zil_codegen: the table writer refused its input (an internal error)"),
    }
}

/// Writes the struct expression of a table with the given entries and hash
/// state: a contract table (`zil::Map` …) or a fast one (`zil::FastMap` …).
pub(crate) fn write_table(
    out: &mut dyn fmt::Write,
    shape: Shape,
    kind: KeyLiteral,
    keys: &HashInputs,
    values: Option<&Values>,
    state: &TableState,
) -> fmt::Result {
    let n = keys.ends.len();
    assert!(values.map_or(true, |v| v.ends.len() == n));
    let (values_ptr, values_size, value_ends) = match values {
        Some(v) => (v.text.as_ptr(), v.text.len(), v.ends.as_ptr()),
        None => (core::ptr::null(), 0, core::ptr::null()),
    };
    let (keys_ptr, keys_size, key_ends) =
        (keys.bytes.as_ptr(), keys.bytes.len(), keys.ends.as_ptr());
    call(out, |write, context| match state {
        TableState::Contract(state) => {
            assert!(state.map.len() == n);
            // SAFETY: every pointer is valid for reads of the length passed
            // with it (`disps` holds 2 * buckets words, `map` and both `ends`
            // n entries; the C++ checks the ends against the byte counts and
            // the slots against n); a null `value_ends` means a set. The C++
            // keeps no pointer after returning and lets no exception out.
            unsafe {
                zil_codegen_write_table(
                    shape as u32,
                    kind as u32,
                    keys_ptr,
                    keys_size,
                    key_ends,
                    values_ptr,
                    values_size,
                    value_ends,
                    n,
                    state.key,
                    state.disps.as_ptr().cast::<u32>(),
                    state.disps.len(),
                    state.map.as_ptr(),
                    write,
                    context,
                )
            }
        }
        TableState::Fast(state) => {
            assert!(state.map.len() == n);
            // SAFETY: as above, with `pilots` holding `buckets` words.
            unsafe {
                zil_codegen_write_fast_table(
                    shape as u32,
                    kind as u32,
                    keys_ptr,
                    keys_size,
                    key_ends,
                    values_ptr,
                    values_size,
                    value_ends,
                    n,
                    state.seed,
                    state.pilots.as_ptr(),
                    state.pilots.len(),
                    state.map.as_ptr(),
                    write,
                    context,
                )
            }
        }
    })
}

/// Writes the literal of a key of `kind` whose hash input is `input`.
pub(crate) fn write_literal(
    out: &mut dyn fmt::Write,
    kind: KeyLiteral,
    input: &[u8],
) -> fmt::Result {
    call(out, |write, context| {
        // SAFETY: `input` is valid for reads of its length; the C++ keeps no
        // pointer after returning and lets no exception out.
        unsafe {
            zil_codegen_write_literal(kind as u32, input.as_ptr(), input.len(), write, context)
        }
    })
}

/// The literal of a key of `kind` whose hash input is `input`.
pub(crate) fn literal(kind: KeyLiteral, input: &[u8]) -> String {
    let mut text = String::new();
    // Writing to a String cannot fail.
    let _ = write_literal(&mut text, kind, input);
    text
}

#[cfg(test)]
mod tests {
    use super::KEY_LITERALS;

    #[repr(C)]
    struct KeyLiteralCode {
        name: *const std::os::raw::c_char,
        code: u32,
    }

    extern "C" {
        fn zil_codegen_key_literals(count: *mut usize) -> *const KeyLiteralCode;
    }

    fn writer_codes() -> Vec<(String, u32)> {
        let mut count = 0;
        // SAFETY: the function writes `count` and returns a static array of
        // that many entries whose names are static NUL-terminated strings.
        unsafe {
            let table = zil_codegen_key_literals(&mut count);
            std::slice::from_raw_parts(table, count)
                .iter()
                .map(|c| {
                    let name = std::ffi::CStr::from_ptr(c.name);
                    (name.to_str().unwrap().to_owned(), c.code)
                })
                .collect()
        }
    }

    /// Same names with the same codes, in the same order: a kind added to
    /// src/key_literals.def and not here (or the other way round) fails.
    #[test]
    fn every_key_literal_agrees_with_the_writer() {
        let ours: Vec<(String, u32)> = KEY_LITERALS
            .iter()
            .map(|&(name, code)| (name.to_owned(), code))
            .collect();
        assert_eq!(ours, writer_codes());
    }
}
