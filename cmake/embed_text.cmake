# Writes OUTPUT, a header that holds the text of INPUT as the constant NAME (a std::string_view), so that a
# program carries a script or a style kept in a file of its own, where JavaScript and CSS tools read it.
# Usage: cmake -DINPUT=file -DOUTPUT=header -DNAME=kName -P embed_text.cmake
file(READ ${INPUT} text)
set(delimiter "embedded")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the end of the raw string that embeds it")
endif()
get_filename_component(source ${INPUT} NAME)
file(WRITE ${OUTPUT}.new "#pragma once
// ${source}, made into a constant at build time.
#include <string_view>

namespace manyfold {

inline constexpr std::string_view ${NAME} = R\"${delimiter}(${text})${delimiter}\";

}  // namespace manyfold
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
