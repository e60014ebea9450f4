# The installed tree's files that the build writes rather than copies: the desktop entry and
# the metainfo with their translations, the Debian changelog, and the date both it and the
# manual page carry. Included by CMakeLists.txt at configure time.

# The date of the sources, in seconds since 1970, so that two builds of one commit write the
# same files: SOURCE_DATE_EPOCH when the builder sets it (Debian's tools do), else the last
# commit's time, else, in an unpacked tarball without git, the time CMakeLists.txt was last
# changed.
function(mirvane_source_date out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    set(${out} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
    if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
      set(${out} ${epoch} PARENT_SCOPE)
      return()
    endif()
  endif()
  file(TIMESTAMP ${CMAKE_SOURCE_DIR}/CMakeLists.txt epoch "%s" UTC)
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

# `epoch` in `format` (string(TIMESTAMP)'s), in UTC.
function(mirvane_format_date epoch format out)
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  string(TIMESTAMP text "${format}" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Writes `path` only when its text changes, so that what depends on it is not remade.
function(mirvane_write_if_changed path text)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()

# The package's changelog, gzipped as Debian keeps them (no name or time in the gzip header,
# so it is the same every build): one entry for this version, dated from the sources.
function(mirvane_write_changelog out version epoch maintainer)
  mirvane_format_date(${epoch} "%a, %d %b %Y %H:%M:%S +0000" when)
  set(text "mirvane (${version}) unstable; urgency=medium

  * Release ${version}.

 -- ${maintainer}  ${when}
")
  get_filename_component(dir ${out} DIRECTORY)
  mirvane_write_if_changed(${dir}/changelog "${text}")
  if(NOT EXISTS ${out} OR ${dir}/changelog IS_NEWER_THAN ${out})
    find_program(MIRVANE_GZIP gzip REQUIRED)
    execute_process(COMMAND ${MIRVANE_GZIP} -9nc ${dir}/changelog OUTPUT_FILE ${out}
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip could not compress ${dir}/changelog (${status})")
    endif()
  endif()
endfunction()

# The translations of packaging/translations.txt as a list of "key|language|text" entries.
# Semicolons, which would split the list, travel as @semicolon@.
function(mirvane_read_translations table out)
  file(READ ${table} content)
  string(REPLACE ";" "@semicolon@" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(entries "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^([A-Za-z0-9]+) ([a-z][a-z])\t(.+)$")
      message(FATAL_ERROR "${table}:${number}: not \"key language<tab>text\": ${line}")
    endif()
    list(APPEND entries "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${CMAKE_MATCH_3}")
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# The translations of `key`, one "language|text" entry per language of `languages`, in that
# order. A language without one stops the build: a text left in English would go unnoticed.
function(mirvane_translations_of entries key languages table out)
  set(found "")
  foreach(language IN LISTS languages)
    set(text "")
    foreach(entry IN LISTS entries)
      if(entry MATCHES "^${key}\\|${language}\\|(.*)$")
        set(text "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(text STREQUAL "")
      message(FATAL_ERROR "${table} has no ${language} text for ${key}")
    endif()
    list(APPEND found "${language}|${text}")
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(mirvane_xml_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The desktop entry `desktop_in` with each translated key followed by its translations
# (Key[xx]=...), and the metainfo `metainfo_in` with @TRANSLATED_<key>@ lines replaced by the
# key's translated elements; the rest of the metainfo is filled in as configure_file does.
function(mirvane_write_translated table desktop_in desktop_out metainfo_in metainfo_out)
  set(languages ru es fr de uk pt)
  mirvane_read_translations(${table} entries)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table} ${desktop_in}
    ${metainfo_in})

  file(READ ${desktop_in} content)
  string(REPLACE ";" "@semicolon@" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(desktop "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    string(APPEND desktop "${line}\n")
    if(line MATCHES "^(Name|GenericName|Comment|Keywords)=")
      set(key ${CMAKE_MATCH_1})
      mirvane_translations_of("${entries}" ${key} "${languages}" ${table} texts)
      foreach(t IN LISTS texts)
        string(REGEX REPLACE "^([a-z]+)\\|(.*)$" "\\1" language "${t}")
        string(REGEX REPLACE "^([a-z]+)\\|(.*)$" "\\2" text "${t}")
        string(APPEND desktop "${key}[${language}]=${text}\n")
      endforeach()
    endif()
  endforeach()
  string(REPLACE "@semicolon@" ";" desktop "${desktop}")
  mirvane_write_if_changed(${desktop_out} "${desktop}")

  # The metainfo's texts: one element per language, indented as the English one.
  foreach(key summary description1 description2)
    mirvane_translations_of("${entries}" ${key} "${languages}" ${table} texts)
    if(key STREQUAL "summary")
      set(tag summary)
      set(indent "  ")
    else()
      set(tag p)
      set(indent "    ")
    endif()
    set(elements "")
    foreach(t IN LISTS texts)
      string(REGEX REPLACE "^([a-z]+)\\|(.*)$" "\\1" language "${t}")
      string(REGEX REPLACE "^([a-z]+)\\|(.*)$" "\\2" text "${t}")
      string(REPLACE "@semicolon@" ";" text "${text}")
      mirvane_xml_escape("${text}" text)
      string(APPEND elements "${indent}<${tag} xml:lang=\"${language}\">${text}</${tag}>\n")
    endforeach()
    string(REGEX REPLACE "\n$" "" elements "${elements}")
    string(TOUPPER ${key} upper)
    set(TRANSLATED_${upper} "${elements}")
  endforeach()
  configure_file(${metainfo_in} ${metainfo_out} @ONLY)
endfunction()
