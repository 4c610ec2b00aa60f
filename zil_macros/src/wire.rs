//! The byte format between this crate and the C++ engine, as the engine's
//! `src/wire.h` defines it (the layout of records and operations is described
//! there). The test at the end compares every number here with the table the
//! engine exports, so the two sides cannot drift apart unnoticed.

// The macro kinds, in registration order.
pub const MACRO_MAP: u32 = 0;
pub const MACRO_SET: u32 = 1;
pub const MACRO_ORDERED_MAP: u32 = 2;
pub const MACRO_ORDERED_SET: u32 = 3;

// Input records: kind, aux, size (u32 LE), text.
pub const INPUT_IDENT: u8 = 0;
pub const INPUT_PUNCT: u8 = 1;
pub const INPUT_LITERAL: u8 = 2;
pub const INPUT_OPEN: u8 = 3;
pub const INPUT_CLOSE: u8 = 4;
pub const RECORD_HEADER_SIZE: usize = 6;

// The aux byte of a group delimiter and of a punctuation mark.
pub const DELIMITER_PAREN: u8 = 0;
pub const DELIMITER_BRACKET: u8 = 1;
pub const DELIMITER_BRACE: u8 = 2;
pub const DELIMITER_NONE: u8 = 3;
pub const SPACING_ALONE: u8 = 0;
pub const SPACING_JOINT: u8 = 1;

// Output operations: op, aux, span (u32 LE), size (u32 LE), text.
pub const OP_IDENT: u8 = 0;
pub const OP_PUNCT: u8 = 1;
pub const OP_LITERAL: u8 = 2;
pub const OP_STRING: u8 = 3;
pub const OP_OPEN: u8 = 4;
pub const OP_CLOSE: u8 = 5;
pub const OP_COPY: u8 = 6;
pub const OP_HEADER_SIZE: usize = 10;

// The span reference of a token the engine creates at the macro invocation.
pub const CALL_SITE: u32 = 0xFFFF_FFFF;

// The status zil_macros_expand returns.
pub const STATUS_EXPANDED: u32 = 0;
pub const STATUS_FAILED: u32 = 1;

/// Appends the header of one input record whose text is `size` bytes.
pub fn put_record_header(bytes: &mut Vec<u8>, kind: u8, aux: u8, size: u32) {
    let [s0, s1, s2, s3] = size.to_le_bytes();
    let header: [u8; RECORD_HEADER_SIZE] = [kind, aux, s0, s1, s2, s3];
    bytes.extend_from_slice(&header);
}

/// One operation of the expansion.
pub struct Op<'a> {
    pub code: u8,
    pub aux: u8,
    pub span: u32,
    pub text: &'a [u8],
}

/// The operation at byte `pos` of `bytes` and the position after it; nothing
/// when `bytes` is too short for the operation that starts there. Plain
/// indexing, no closures or slice splitting: this runs once per operation,
/// unoptimised in users' debug builds.
pub fn read_op(bytes: &[u8], pos: usize) -> Option<(Op<'_>, usize)> {
    let start = pos.checked_add(OP_HEADER_SIZE)?;
    let h = bytes.get(pos..start)?;
    let span = u32::from_le_bytes([h[2], h[3], h[4], h[5]]);
    let size = u32::from_le_bytes([h[6], h[7], h[8], h[9]]) as usize;
    let end = start.checked_add(size)?;
    let op = Op {
        code: h[0],
        aux: h[1],
        span,
        text: bytes.get(start..end)?,
    };
    Some((op, end))
}

#[cfg(test)]
mod tests {
    use super::*;

    #[repr(C)]
    struct Constant {
        name: *const std::os::raw::c_char,
        value: u32,
    }

    extern "C" {
        fn zil_macros_wire_constants(count: *mut usize) -> *const Constant;
    }

    fn engine_constants() -> Vec<(String, u32)> {
        let mut count = 0;
        // SAFETY: the function writes `count` and returns a static array of
        // that many entries whose names are static NUL-terminated strings.
        unsafe {
            let table = zil_macros_wire_constants(&mut count);
            std::slice::from_raw_parts(table, count)
                .iter()
                .map(|c| {
                    let name = std::ffi::CStr::from_ptr(c.name);
                    (name.to_str().unwrap().to_owned(), c.value)
                })
                .collect()
        }
    }

    #[test]
    fn every_number_agrees_with_the_engine() {
        let ours: &[(&str, u32)] = &[
            ("macro_map", MACRO_MAP),
            ("macro_set", MACRO_SET),
            ("macro_ordered_map", MACRO_ORDERED_MAP),
            ("macro_ordered_set", MACRO_ORDERED_SET),
            ("input_ident", INPUT_IDENT.into()),
            ("input_punct", INPUT_PUNCT.into()),
            ("input_literal", INPUT_LITERAL.into()),
            ("input_open", INPUT_OPEN.into()),
            ("input_close", INPUT_CLOSE.into()),
            ("delimiter_paren", DELIMITER_PAREN.into()),
            ("delimiter_bracket", DELIMITER_BRACKET.into()),
            ("delimiter_brace", DELIMITER_BRACE.into()),
            ("delimiter_none", DELIMITER_NONE.into()),
            ("spacing_alone", SPACING_ALONE.into()),
            ("spacing_joint", SPACING_JOINT.into()),
            ("op_ident", OP_IDENT.into()),
            ("op_punct", OP_PUNCT.into()),
            ("op_literal", OP_LITERAL.into()),
            ("op_string", OP_STRING.into()),
            ("op_open", OP_OPEN.into()),
            ("op_close", OP_CLOSE.into()),
            ("op_copy", OP_COPY.into()),
            ("call_site", CALL_SITE),
            ("record_header_size", RECORD_HEADER_SIZE as u32),
            ("op_header_size", OP_HEADER_SIZE as u32),
            ("status_expanded", STATUS_EXPANDED),
            ("status_failed", STATUS_FAILED),
        ];
        let mut theirs = engine_constants();
        let mut mine: Vec<(String, u32)> = ours.iter().map(|&(n, v)| (n.to_owned(), v)).collect();
        theirs.sort();
        mine.sort();
        // Same names (nothing stated on one side only) with the same values.
        assert_eq!(mine, theirs);
    }

    #[test]
    fn read_op_refuses_a_cut_operation() {
        let mut bytes = vec![OP_IDENT, 0];
        bytes.extend_from_slice(&CALL_SITE.to_le_bytes());
        bytes.extend_from_slice(&3u32.to_le_bytes());
        bytes.extend_from_slice(b"zil");
        let (op, end) = read_op(&bytes, 0).expect("a whole operation");
        assert_eq!(
            (op.code, op.span, op.text, end),
            (OP_IDENT, CALL_SITE, &b"zil"[..], bytes.len())
        );
        for cut in 0..bytes.len() {
            assert!(read_op(&bytes[..cut], 0).is_none(), "cut at {cut}");
        }
        // A position past the end, or one whose header would overflow.
        assert!(read_op(&bytes, bytes.len() + 1).is_none());
        assert!(read_op(&bytes, usize::MAX - 3).is_none());
    }
}
