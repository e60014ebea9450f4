# Writes the manual page (section 6) from the program's own --help, so that the two never
# tell different stories. DATE is the sources' (YYYY-MM-DD), so that a rebuild writes the same
# page; DATA_DIR the installed data folder; an OUT ending in .gz is gzipped as Debian keeps
# manual pages (no name or time in the header).
#   cmake -DPROGRAM=path/to/mirvane -DVERSION=x.y.z -DDATE=2026-01-31
#         -DDATA_DIR=/usr/share/mirvane -DOUT=mirvane.6.gz -P make_manpage.cmake
foreach(input PROGRAM VERSION DATE DATA_DIR OUT)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "make_manpage.cmake: -D${input}=... is missing")
  endif()
endforeach()
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_manpage.cmake: ${PROGRAM} --help failed (${status})")
endif()

# roff: a backslash is \e, a minus is \-, and a line must not start with a dot or quote.
function(roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(page ".TH MIRVANE 6 \"${DATE}\" \"mirvane ${VERSION}\" \"Games\"
.SH NAME
mirvane \\- a number-learning runner game
.SH SYNOPSIS
.B mirvane
[\\fIoptions\\fR]
.SH DESCRIPTION
A runner runs on a ring-shaped track; a voice says a number from 0 to 99 in the language
being learnt, and gates follow, one per digit in reading order, with decoys in the other
lane. Drag sideways, or press the Left and Right keys, to run through the right digits.
Escape goes back, P pauses a level, F9 saves a screenshot in the working folder.
.SH OPTIONS
")
# Semicolons and brackets would split or join CMake's list items: they travel as stand-ins.
string(REPLACE ";" "@semicolon@" help "${help}")
string(REPLACE "[" "@open@" help "${help}")
string(REPLACE "]" "@close@" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(paragraph OFF)
foreach(line IN LISTS lines)
  string(REPLACE "@semicolon@" ";" line "${line}")
  string(REPLACE "@open@" "[" line "${line}")
  string(REPLACE "@close@" "]" line "${line}")
  if(line MATCHES "^  (-[^ ]+( [^ ]+)?)  +(.*)$")
    roff("${CMAKE_MATCH_1}" option)
    roff("${CMAKE_MATCH_3}" text)
    string(REGEX REPLACE "^([^ ]+) (.+)$" "\\1 \\\\fI\\2\\\\fR" option "${option}")
    string(APPEND page ".TP\n.B ${option}\n${text}\n")
    set(paragraph OFF)
  elseif(line MATCHES "^      +(.*)$")
    roff("${CMAKE_MATCH_1}" text)
    string(APPEND page "${text}\n")
  elseif(line MATCHES "^[^ ]" AND NOT line MATCHES "^usage:")
    # Unindented lines after the options (how values and "--" are written): a paragraph.
    if(NOT paragraph)
      string(APPEND page ".PP\n")
      set(paragraph ON)
    endif()
    roff("${line}" text)
    string(APPEND page "${text}\n")
  endif()
endforeach()
roff("${DATA_DIR}" data_dir)
string(APPEND page ".SH ENVIRONMENT
.TP
.B MIRVANE_DATA
the data folder when \\fB\\-\\-data\\fR is not given
.TP
.B XDG_DATA_HOME
where the settings store lives (default ~/.local/share; a relative path is ignored)
.TP
.B LANGUAGE\\fR, \\fBLC_ALL\\fR, \\fBLC_MESSAGES\\fR, \\fBLANG
the interface language offered at the first start: the first language of LANGUAGE
(a list such as uk:ru:en) that the game speaks, else the language of the locale
.SH FILES
.TP
.I ${data_dir}
the game's data: languages, voices, fonts and pictures
.TP
.I ~/.local/share/mirvane/settings.sqlite3
settings and progress
")
if(OUT MATCHES "\\.gz$")
  string(REGEX REPLACE "\\.gz$" "" plain "${OUT}")
  file(WRITE "${plain}" "${page}")
  find_program(GZIP gzip REQUIRED)
  execute_process(COMMAND ${GZIP} -9nf "${plain}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_manpage.cmake: gzip failed on ${plain} (${status})")
  endif()
else()
  file(WRITE "${OUT}" "${page}")
endif()
