# Turns the benchmark's keys.tsv (KEY<TAB>VALUE lines) into gperf's input
# file IN -> OUT: a struct per keyword, the value beside the name.
file(STRINGS "${IN}" rows)
set(text "%language=C++\n%struct-type\n%readonly-tables\n%compare-lengths\n")
string(APPEND text "%define class-name GperfKeys\n%define lookup-function-name lookup\n")
string(APPEND text "struct GperfEntry { const char* name; int value; };\n%%\n")
foreach(row IN LISTS rows)
  string(REPLACE "\t" ", " row "${row}")
  string(APPEND text "${row}\n")
endforeach()
string(APPEND text "%%\n")
file(WRITE "${OUT}" "${text}")
