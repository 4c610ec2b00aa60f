// A library of the consumer's own, linked with the plain form of
// target_link_libraries.
int helper_seconds(int minutes) { return minutes * 60; }
