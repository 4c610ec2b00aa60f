// The consumer's program: <ctime> still finds the system's time.h next to
// the table app::time, the tables hold their data files' entries, and the
// installed zil/build.h builds a fast table.
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "zil/build.h"
#include "zil_tables/app/time.h"
#include "zil_tables/net/time.h"

static_assert(__cplusplus >= 201703L, "C++17 comes with zil::table");
static_assert(app::time.at("hour") == 3600, "a lookup while compiling");

int helper_seconds(int minutes);

int main() {
  std::tm moment{};
  moment.tm_min = 1;
  const bool time_ok = app::time.at("minute") == helper_seconds(moment.tm_min) &&
                       !app::time.contains("day") && net::time.contains("time.example") &&
                       net::time.size() == 2 && std::time(nullptr) > 0;
  const auto built = zil::table::build_map(std::vector<std::string>{"hour", "minute"},
                                           std::vector<int>{3600, 60}, zil::fast);
  const bool built_ok = built.ok() && built->at("minute") == 60 && !built->contains("day");
  return time_ok && built_ok ? 0 : 1;
}
