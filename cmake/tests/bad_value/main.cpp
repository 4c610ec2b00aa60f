/*
 * Exits with the value the app::levels table holds for "low".
 */
#include "zil_tables/app/levels.h"

int main() { return app::levels.at("low"); }
