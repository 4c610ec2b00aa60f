//! Which probe types a key type can be looked up with.

/// A key type `Self` that can be looked up with a probe of type `Q`.
///
/// Lookups such as [`Map::get`](crate::Map::get) take `&Q` for any `Q` with
/// `K: ZilBorrow<Q>`. The probe is hashed with its own [`ZilHash`](crate::ZilHash)
/// (so a probe equal to a key feeds the same bytes) and then compared with the
/// key found in its slot through [`zil_eq`](ZilBorrow::zil_eq).
///
/// | key type `K` | probes `&Q` |
/// |---|---|
/// | `&str` | `&str`, `&&str`, `&String` |
/// | `&[u8]`, `&[u8; N]`, `[u8; N]` | `&[u8]`, `&[u8; M]` (so `b"ab"`), `&&[u8]`, `&&[u8; M]`, `&Vec<u8>` |
/// | `i8` … `i128`, `u8` … `u128`, `char`, `bool` | a reference to the same type, `&5u32`, `&'a'` |
///
/// Every key type has exactly one implementation per probe shape, so an
/// untyped integer literal takes the key's type: on a `Map<u16, _>`,
/// `map.get(&5)` probes with `5u16`, and `map.get(&[1, 2])` on a map with
/// `[u8; 2]` keys probes with bytes.
///
/// Byte keys and probes of any length can be compared: `&[u8; M]` against a
/// `&[u8; N]` key is simply unequal when `M != N`. A fixed-length `[u8; N]`
/// key also takes `&[u8; M]` for every `M`.
///
/// # Example
///
/// ```
/// use zil::ZilBorrow;
///
/// assert!("ab".zil_eq("ab"));
/// assert!("ab".zil_eq(&String::from("ab")));
/// assert!((&b"ab"[..]).zil_eq(b"ab"));
/// assert!(!(*b"ab").zil_eq(b"abc"));
/// assert!(7u8.zil_eq(&7));
/// ```
pub trait ZilBorrow<Q: ?Sized> {
    /// Whether the probe `probe` equals this key.
    fn zil_eq(&self, probe: &Q) -> bool;
}

macro_rules! borrow_by_value {
    ($($t:ty)*) => {$(
        impl ZilBorrow<$t> for $t {
            #[inline]
            fn zil_eq(&self, probe: &$t) -> bool {
                self == probe
            }
        }
    )*};
}

borrow_by_value!(i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 char bool);

impl ZilBorrow<str> for &str {
    #[inline]
    fn zil_eq(&self, probe: &str) -> bool {
        *self == probe
    }
}

impl<'b> ZilBorrow<&'b str> for &str {
    #[inline]
    fn zil_eq(&self, probe: &&'b str) -> bool {
        self == probe
    }
}

#[cfg(feature = "alloc")]
impl ZilBorrow<alloc::string::String> for &str {
    #[inline]
    fn zil_eq(&self, probe: &alloc::string::String) -> bool {
        *self == probe.as_str()
    }
}

/// The byte probes, written once for each byte key type (each of which
/// slices to `[u8]` with `self[..]`), with the key type's own generics.
macro_rules! borrow_bytes {
    ($([$($generics:tt)*] $k:ty;)*) => {$(
        impl<$($generics)*> ZilBorrow<[u8]> for $k {
            #[inline]
            fn zil_eq(&self, probe: &[u8]) -> bool {
                self[..] == *probe
            }
        }

        impl<$($generics)* const M: usize> ZilBorrow<[u8; M]> for $k {
            #[inline]
            fn zil_eq(&self, probe: &[u8; M]) -> bool {
                self[..] == probe[..]
            }
        }

        impl<'b, $($generics)*> ZilBorrow<&'b [u8]> for $k {
            #[inline]
            fn zil_eq(&self, probe: &&'b [u8]) -> bool {
                self[..] == **probe
            }
        }

        impl<'b, $($generics)* const M: usize> ZilBorrow<&'b [u8; M]> for $k {
            #[inline]
            fn zil_eq(&self, probe: &&'b [u8; M]) -> bool {
                self[..] == probe[..]
            }
        }

        #[cfg(feature = "alloc")]
        impl<$($generics)*> ZilBorrow<alloc::vec::Vec<u8>> for $k {
            #[inline]
            fn zil_eq(&self, probe: &alloc::vec::Vec<u8>) -> bool {
                self[..] == probe[..]
            }
        }
    )*};
}

borrow_bytes! {
    [] &[u8];
    [const N: usize,] &[u8; N];
    [const N: usize,] [u8; N];
}
