// Measures the hash-state generator.
//
//   generator-stats attempts [--seed S] [--scale F]
//       For many random lists of distinct lowercase keys of each size from 2 to
//       10 000, how many hash keys the search drew before one worked: the
//       distribution behind max_attempts(). --scale multiplies the list counts.
//   generator-stats time [--seed S] N...
//       Wall time of generate_hash for N random keys of 3 to 14 lowercase letters.
//   generator-stats compare [--seed S] N...
//       For N random keys of 3 to 14 lowercase letters, runs every attempt of
//       the search with both the fast placement and the literal one, times
//       them and checks that the two give the same result, attempt by attempt.
//       Exit status 1 when they differ, or when no attempt succeeds.
//   generator-stats hopeless [--seed S] [--limit SECONDS] N...
//       Wall time of a search over N entries that cannot succeed (two entries
//       with equal input) if the identical-input check had not caught it: runs
//       the attempts for up to --limit seconds (default 30), then extrapolates
//       to max_attempts(N).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "generator_internal.h"
#include "literal_search.h"
#include "zil/generator.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<std::string> random_keys(std::mt19937_64& random, std::size_t n, std::size_t min_length,
                                     std::size_t max_length) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> keys;
  keys.reserve(n);
  while (keys.size() < n) {
    std::string key(min_length + random() % (max_length - min_length + 1), 'a');
    for (char& c : key) c = static_cast<char>('a' + random() % 26);
    if (seen.insert(key).second) keys.push_back(std::move(key));
  }
  return keys;
}

// The number of keys the search drew: the position of the winning key in a
// fresh key stream.
std::size_t attempts_used(const zil::HashState& state) {
  zil::KeyStream keys;
  std::size_t attempts = 1;
  while (keys.next() != state.key) ++attempts;
  return attempts;
}

std::size_t percentile(const std::vector<std::size_t>& sorted, double p) {
  const std::size_t rank =
      static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[rank];
}

int run_attempts(std::uint64_t seed, double scale) {
  struct Size {
    std::size_t n;
    std::size_t lists;
  };
  const Size sizes[] = {{2, 200000},  {3, 200000},  {4, 200000},  {5, 200000}, {6, 100000},
                        {8, 100000},  {10, 100000}, {15, 100000}, {20, 50000}, {30, 50000},
                        {100, 20000}, {1000, 2000}, {10000, 200}};
  std::mt19937_64 random(seed);
  std::printf("%8s %8s %8s %6s %6s %6s %7s %6s %9s %s\n", "n", "lists", "mean", "p50", "p99",
              "p99.9", "p99.99", "max", "failures", "max_attempts(n)");
  for (const Size& size : sizes) {
    const auto lists = static_cast<std::size_t>(static_cast<double>(size.lists) * scale);
    std::vector<std::size_t> counts;
    std::size_t failures = 0;
    const Clock::time_point start = Clock::now();
    for (std::size_t list = 0; list < lists; ++list) {
      const zil::GenerateResult result = zil::generate_hash(random_keys(random, size.n, 1, 12));
      if (!result.ok()) {
        ++failures;
        continue;
      }
      counts.push_back(attempts_used(*result.state));
    }
    std::sort(counts.begin(), counts.end());
    double total = 0;
    for (std::size_t c : counts) total += static_cast<double>(c);
    std::printf("%8zu %8zu %8.3f %6zu %6zu %6zu %7zu %6zu %9zu %zu   (%.1f s)\n", size.n, lists,
                total / static_cast<double>(counts.size()), percentile(counts, 0.5),
                percentile(counts, 0.99), percentile(counts, 0.999), percentile(counts, 0.9999),
                counts.back(), failures, zil::max_attempts(size.n), seconds_since(start));
    std::fflush(stdout);
  }
  return 0;
}

int run_time(std::uint64_t seed, const std::vector<std::size_t>& sizes) {
  std::mt19937_64 random(seed);
  for (std::size_t n : sizes) {
    const std::vector<std::string> keys = random_keys(random, n, 3, 14);
    Clock::time_point start = Clock::now();
    zil::HashInputs inputs;
    for (const std::string& key : keys) {
      zil_hash(key, inputs);
      inputs.finish_entry();
    }
    const bool identical = zil::internal::find_identical_inputs(inputs).has_value();
    const double check = seconds_since(start);
    start = Clock::now();
    const zil::GenerateResult result = zil::generate_hash(keys);
    const double total = seconds_since(start);
    if (!result.ok() || identical) {
      std::printf("%zu keys: no hash state (failure %d)\n", n,
                  static_cast<int>(result.error.failure));
      return 1;
    }
    std::printf(
        "%zu keys: generate_hash %.3f s, %zu attempt(s); recording + identical-input check alone "
        "%.3f s\n",
        n, total, attempts_used(*result.state), check);
    std::fflush(stdout);
  }
  return 0;
}

bool same_state(const std::optional<zil::HashState>& a, const std::optional<zil::HashState>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->key == b->key && a->disps == b->disps && a->map == b->map;
}

int run_compare(std::uint64_t seed, const std::vector<std::size_t>& sizes) {
  std::mt19937_64 random(seed);
  for (std::size_t n : sizes) {
    const std::vector<std::string> keys = random_keys(random, n, 3, 14);
    zil::KeyStream stream;
    std::vector<zil::Hashes> hashes(n);
    bool solved = false;
    for (std::size_t attempt = 1; attempt <= zil::max_attempts(n) && !solved; ++attempt) {
      const std::uint64_t key = stream.next();
      Clock::time_point start = Clock::now();
      for (std::size_t i = 0; i < n; ++i) hashes[i] = zil::hash(keys[i], key);
      const double hashing = seconds_since(start);
      start = Clock::now();
      const std::optional<zil::HashState> fast = zil::internal::try_generate_hash(hashes, key);
      const double fast_time = seconds_since(start);
      start = Clock::now();
      const std::optional<zil::HashState> literal = zil::try_generate_hash_literal(hashes, key);
      const double literal_time = seconds_since(start);
      const bool same = same_state(fast, literal);
      std::printf(
          "%zu keys, attempt %zu, key %llu: hashing %.3f s, fast %.3f s, literal %.3f s (%.1fx): "
          "%s, %s\n",
          n, attempt, static_cast<unsigned long long>(key), hashing, fast_time, literal_time,
          literal_time / fast_time, literal ? "solved" : "no state",
          same ? "identical" : "DIFFERENT");
      std::fflush(stdout);
      if (!same) return 1;
      solved = literal.has_value();
    }
    if (!solved) {
      std::printf("%zu keys: no hash state within max_attempts\n", n);
      return 1;
    }
  }
  return 0;
}

// Runs the search loop of generate_hash_from_inputs (hash every entry under
// the next key, one attempt) over entries whose last input repeats the first,
// which the real search refuses once its first attempt has failed. Stops after `limit`
// seconds and extrapolates to max_attempts(n).
int run_hopeless(std::uint64_t seed, const std::vector<std::size_t>& sizes, double limit) {
  std::mt19937_64 random(seed);
  for (std::size_t n : sizes) {
    std::vector<std::string> keys = random_keys(random, n, 3, 14);
    keys.back() = keys.front();
    const std::size_t bound = zil::max_attempts(n);
    zil::KeyStream stream;
    std::vector<zil::Hashes> hashes(n);
    std::size_t attempts = 0;
    bool solved = false;
    const Clock::time_point start = Clock::now();
    while (attempts < bound && !solved && (attempts == 0 || seconds_since(start) < limit)) {
      const std::uint64_t key = stream.next();
      for (std::size_t i = 0; i < n; ++i) hashes[i] = zil::hash(keys[i], key);
      solved = zil::internal::try_generate_hash(hashes, key).has_value();
      ++attempts;
    }
    const double spent = seconds_since(start);
    const double whole = spent / static_cast<double>(attempts) * static_cast<double>(bound);
    std::printf(
        "%zu entries: max_attempts %zu; ran %zu attempt(s) in %.3f s%s -> whole search %s%.1f s\n",
        n, bound, attempts, spent, solved ? " (solved?!)" : "", attempts < bound ? "about " : "",
        whole);
    std::fflush(stdout);
  }
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: generator-stats attempts [--seed S] [--scale F]\n"
               "       generator-stats time [--seed S] N...\n"
               "       generator-stats compare [--seed S] N...\n"
               "       generator-stats hopeless [--seed S] [--limit SECONDS] N...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string mode = argv[1];
  std::uint64_t seed = 20240601;
  double scale = 1.0;
  double limit = 30.0;
  std::vector<std::size_t> sizes;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc) {
      limit = std::strtod(argv[++i], nullptr);
    } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      scale = std::strtod(argv[++i], nullptr);
    } else {
      sizes.push_back(static_cast<std::size_t>(std::strtoull(argv[i], nullptr, 10)));
    }
  }
  if (mode == "attempts") return run_attempts(seed, scale);
  if (mode == "time" && !sizes.empty()) return run_time(seed, sizes);
  if (mode == "compare" && !sizes.empty()) return run_compare(seed, sizes);
  if (mode == "hopeless" && !sizes.empty()) return run_hopeless(seed, sizes, limit);
  return usage();
}
