//! The hash input of a key: the bytes that the runtime feeds either hash
//! for it, collected through its `ZilHash`. For the vector tests and the
//! tests, benchmarks and examples that hand keys to the generators
//! (`zil_codegen::test_states`); each takes this file with `#[path]`.

use std::hash::Hasher;

use zil::ZilHash;

pub fn input<K: ZilHash + ?Sized>(key: &K) -> Vec<u8> {
    struct Collect(Vec<u8>);
    impl Hasher for Collect {
        fn write(&mut self, bytes: &[u8]) {
            self.0.extend_from_slice(bytes);
        }
        fn finish(&self) -> u64 {
            0
        }
    }
    let mut collect = Collect(Vec::new());
    key.zil_hash(&mut collect);
    collect.0
}
