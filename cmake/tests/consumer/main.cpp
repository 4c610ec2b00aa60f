// The consumer's program: <ctime> still finds the system's time.h next to
// the table app::time, and the tables hold their data files' entries.
#include <ctime>
#include <string_view>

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
  return time_ok ? 0 : 1;
}
