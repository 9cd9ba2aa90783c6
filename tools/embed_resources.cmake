# Writes the resource text files into one C++ source as a single string,
# so that the binary carries its own resources.
set(content "")
foreach(f ${IN})
  file(READ ${f} text HEX)
  string(APPEND content "${text}")
endforeach()
string(LENGTH "${content}" hexlen)
set(out "// Generated from resources/*.qmr; do not edit.\n#include <cstddef>\nextern const unsigned char kResourceText[];\nextern const std::size_t kResourceTextSize;\nconst unsigned char kResourceText[] = {\n")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
string(APPEND out "${bytes}\n0x00};\n")
math(EXPR size "${hexlen} / 2")
string(APPEND out "const std::size_t kResourceTextSize = ${size};\n")
file(WRITE ${OUT} "${out}")
