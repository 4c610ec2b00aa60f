// The consumer's program: <ctime> still finds the system's time.h next to
// the table app::time, the tables, contract and fast (FAST), hold their
// data files' entries, and the installed zil/build.h compiles.
#include <ctime>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "zil/build.h"
#include "zil_tables/app/fast_time.h"
#include "zil_tables/app/time.h"
#include "zil_tables/net/fast_time.h"
#include "zil_tables/net/time.h"

static_assert(__cplusplus >= 201703L, "C++17 comes with zil::table");
static_assert(app::time.at("hour") == 3600, "a lookup while compiling");
// FAST gives the fast views, not the contract's.
static_assert(
    std::is_same_v<decltype(app::fast_time), const zil::table::FastMap<std::string_view, int>>);
static_assert(
    std::is_same_v<decltype(net::fast_time), const zil::table::FastOrderedSet<std::string_view>>);
static_assert(app::fast_time.at("hour") == 3600 && !app::fast_time.contains("hours"),
              "a fast lookup while compiling");
// The run-time builders' fast tables, from the installed headers.
static_assert(
    std::is_same_v<decltype(zil::table::build_set(std::declval<std::vector<int>>(), zil::fast)),
                   zil::table::BuildResult<zil::table::OwnedFastSet<int>>>);

int helper_seconds(int minutes);

int main() {
  std::tm moment{};
  moment.tm_min = 1;
  const bool time_ok = app::time.at("minute") == helper_seconds(moment.tm_min) &&
                       !app::time.contains("day") && net::time.contains("time.example") &&
                       net::time.size() == 2 && std::time(nullptr) > 0;
  // The fast tables: every entry found, a miss missed, the input order kept.
  const bool fast_ok =
      app::fast_time.at("second") == 1 && app::fast_time.at("minute") == helper_seconds(1) &&
      !app::fast_time.contains("day") && app::fast_time.size() == 3 &&
      net::fast_time.contains("pool.ntp.org") && *net::fast_time.begin() == "pool.ntp.org" &&
      !net::fast_time.contains("time.exampl");
  return time_ok && fast_ok ? 0 : 1;
}
