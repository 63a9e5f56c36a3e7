# help2man copies the line of --help that says what the program is into DESCRIPTION, where it repeats the
# NAME line: the paragraph just before the first option is that line, and goes.
#   cmake -DPAGE=file.1 -P drop_summary.cmake
file(READ ${PAGE} text)
string(FIND "${text}" ".SH DESCRIPTION\n" description)
string(SUBSTRING "${text}" ${description} -1 rest)
string(FIND "${rest}" "\n.TP\n" firstOption)
if(description EQUAL -1 OR firstOption EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no DESCRIPTION with options")
endif()
string(SUBSTRING "${rest}" 0 ${firstOption} beforeOptions)
string(FIND "${beforeOptions}" "\n.PP\n" summary REVERSE)
math(EXPR cutFrom "${description} + ${summary}")
math(EXPR cutTo "${description} + ${firstOption}")
string(SUBSTRING "${text}" 0 ${cutFrom} head)
string(SUBSTRING "${text}" ${cutTo} -1 tail)
file(WRITE ${PAGE} "${head}${tail}")
