# Turns the file IN into a C++ source defining `extern const std::string_view SYMBOL`.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUT} "// Generated from ${IN}.\n#include <string_view>\nnamespace {\nconstexpr char kData[] = {${bytes} 0};\n}\nextern const std::string_view ${SYMBOL}(kData, sizeof(kData) - 1);\n")
