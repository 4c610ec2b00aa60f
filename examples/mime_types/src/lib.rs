//! MIME types by file extension, from a table that the build script
//! generates with `zil_codegen` out of `data/mime_types.tsv`.
//!
//! ```
//! assert_eq!(zil_example_mime_types::by_extension("png"), Some("image/png"));
//! assert_eq!(zil_example_mime_types::for_file_name("Report.PDF"), Some("application/pdf"));
//! assert_eq!(zil_example_mime_types::for_file_name("README"), None);
//! ```
#![no_std]
#![forbid(unsafe_code)]

/// Extension (lower case, without the dot) to MIME type.
static BY_EXTENSION: zil::Map<&str, &str> = include!(concat!(env!("OUT_DIR"), "/mime_types.rs"));

/// Extensions this long or longer are in no table entry; they are rejected
/// before lower-casing into a fixed buffer.
const MAX_EXTENSION: usize = 16;

/// The MIME type of a file extension given without the dot, in any ASCII
/// letter case.
pub fn by_extension(extension: &str) -> Option<&'static str> {
    if let Some(mime) = BY_EXTENSION.get(extension) {
        return Some(*mime);
    }
    let bytes = extension.as_bytes();
    if bytes.len() >= MAX_EXTENSION || !bytes.iter().any(u8::is_ascii_uppercase) {
        return None;
    }
    let mut lower = [0u8; MAX_EXTENSION];
    let lower = &mut lower[..bytes.len()];
    lower.copy_from_slice(bytes);
    lower.make_ascii_lowercase();
    // Lower-casing ASCII letters keeps the text valid UTF-8.
    BY_EXTENSION.get(core::str::from_utf8(lower).ok()?).copied()
}

/// The MIME type of a file by the extension of its name (the text after the
/// last dot); `None` for names without one, such as `README` or `.profile`.
pub fn for_file_name(name: &str) -> Option<&'static str> {
    let (stem, extension) = name.rsplit_once('.')?;
    if stem.is_empty() {
        return None;
    }
    by_extension(extension)
}

/// Every (extension, type) pair of the table, in slot order.
pub fn all() -> impl Iterator<Item = (&'static str, &'static str)> {
    BY_EXTENSION
        .iter()
        .map(|(extension, mime)| (*extension, *mime))
}
