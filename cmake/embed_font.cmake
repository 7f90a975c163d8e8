# Turns a gzipped PSF console font into a C++ source holding its bytes, so
# that the labels are drawn the same on every machine, whatever fonts it has.
# Variables: FONT_GZ (input), OUTPUT (the .cpp), SYMBOL (array name).
execute_process(COMMAND gzip -dc "${FONT_GZ}" OUTPUT_FILE "${OUTPUT}.psf" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${FONT_GZ}")
endif()
file(READ "${OUTPUT}.psf" hex HEX)
file(SIZE "${OUTPUT}.psf" size)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${FONT_GZ}; do not edit.\n#include <cstddef>\nnamespace zeb::render {\nextern const unsigned char ${SYMBOL}[] = {\n${bytes}};\nextern const size_t ${SYMBOL}Size = ${size};\n}  // namespace zeb::render\n")
