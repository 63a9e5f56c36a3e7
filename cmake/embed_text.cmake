# Run as `cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=kName -P embed_text.cmake`: writes a C++ source that
# defines `const std::string_view manyfold::SYMBOL` holding the file's bytes, so that a page's script or
# styles live in a .js or .css file of their own, which JavaScript and CSS tools can read, and still travel
# inside the program.
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){24})" "\\1\n    " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
  "// Made at build time from ${name} (cmake/embed_text.cmake); edit that file instead.\n"
  "#include <string_view>\n\n"
  "namespace manyfold {\nnamespace {\nconstexpr char kBytes[] = {\n    ${bytes}'\\0'};\n}  // namespace\n"
  "extern const std::string_view ${SYMBOL};\n"
  "const std::string_view ${SYMBOL}{kBytes, sizeof kBytes - 1};\n}  // namespace manyfold\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
