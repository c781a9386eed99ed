# Writes the swath command's manual page, swath.1.gz, from the command's own --help texts (the
# command's and each subcommand's), so that it says what the command says.
#   cmake -DSWATH=<the built swath> -DVERSION=<version> -DGZIP=<gzip> -DOUT=<swath.1.gz>
#         [-DEMULATOR=<the emulator's command line, for a cross-built swath>] -P man_page.cmake
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
function(help out)
  execute_process(COMMAND ${emulator} ${SWATH} ${ARGN} --help OUTPUT_VARIABLE text
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${SWATH} ${ARGN} --help failed")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Help text as troff lines shown as they are: backslashes and minus signs escaped, no line
# taken for a request.
function(verbatim out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  set(${out} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

help(main)
string(REGEX MATCH "^[^\n]*" summary "${main}")
string(REGEX REPLACE "\\.$" "" summary "${summary}")
string(REGEX MATCH "\nOptions:\n(.*)\n\nSubcommands:\n(.*)$" parts "${main}")
set(options "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\n  [a-z]+ " subcommands "\n${CMAKE_MATCH_2}")
string(REGEX REPLACE "[\n ]" "" subcommands "${subcommands}")

string(REPLACE "-" "\\-" summary_troff "${summary}")
set(page ".TH SWATH 1 \"\" \"swath ${VERSION}\" \"User Commands\"
.SH NAME
swath \\- ${summary_troff}
.SH SYNOPSIS
.B swath
[\\fIOPTIONS\\fR] \\fISUBCOMMAND\\fR [\\fIARGUMENTS\\fR]
.SH OPTIONS
")
verbatim(text "${options}")
string(APPEND page "${text}.SH SUBCOMMANDS\n")
foreach(sub ${subcommands})
  help(text ${sub})
  verbatim(text "${text}")
  string(APPEND page ".SS ${sub}\n${text}")
endforeach()

get_filename_component(dir ${OUT} DIRECTORY)
get_filename_component(name ${OUT} NAME_WLE)
file(WRITE ${dir}/${name} "${page}")
execute_process(COMMAND ${GZIP} -9nf ${dir}/${name} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip of ${dir}/${name} failed")
endif()
