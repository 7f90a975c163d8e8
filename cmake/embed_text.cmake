# Turns a text file into a C++ source holding it as one string, so that the
# program carries its tables with it. Variables: INPUT, OUTPUT, SYMBOL.
file(READ "${INPUT}" text)
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\nnamespace zeb::render {\nextern const char ${SYMBOL}[] = R\"zebtext(${text})zebtext\";\n}  // namespace zeb::render\n")
