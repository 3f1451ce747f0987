cmake_minimum_required(VERSION 3.16)
string(REPLACE "|" ";" FRAGMENTS "${FRAGMENTS}")
# Joins GtkBuilder fragments into one document: the objects of every fragment, in order,
# under one <interface> with one <requires>.
#
# Includes: a line `<!-- include NAME.ui -->` inside a fragment's object tree (where an <object>
# would stand, e.g. inside a <child>) is replaced by the LAST top-level object of the fragment
# NAME.ui of the same folder, indented to the depth of that line. The included fragment's other
# top-level objects (its list stores and adjustments) become top-level objects of the document,
# placed before the including fragment's own objects. Includes nest. A fragment that some
# fragment includes is not joined again on its own.

# The objects of a fragment, without the document around them.
function(fragment_body path out)
  file(READ ${path} text)
  string(REGEX REPLACE "^.*<interface[^>]*>" "" text "${text}")
  string(REGEX REPLACE "</interface>.*$" "" text "${text}")
  string(REGEX REPLACE "<requires[^>]*/>" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Replaces the include lines of `text`; the lifted objects of the included fragments go to
# `out_lifted`.
function(expand_includes dir text out_text out_lifted)
  set(lifted "")
  while(TRUE)
    string(REGEX MATCH "\n( *)<!-- include ([^ ]+) -->" line "${text}")
    if(NOT line)
      break()
    endif()
    set(pad "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(NOT EXISTS ${dir}/${name})
      message(FATAL_ERROR "${name}: included but not in ${dir}")
    endif()
    fragment_body(${dir}/${name} child)
    string(FIND "${child}" "\n  <object " last REVERSE)
    if(last EQUAL -1)
      message(FATAL_ERROR "${name}: no top-level object to include")
    endif()
    string(SUBSTRING "${child}" 0 ${last} child_lifted)
    string(STRIP "${child_lifted}" child_lifted)
    if(NOT child_lifted STREQUAL "")
      set(child_lifted "  ${child_lifted}\n")
    endif()
    math(EXPR last "${last} + 1")
    string(SUBSTRING "${child}" ${last} -1 tree)
    string(REGEX REPLACE "[ \n]+$" "" tree "${tree}")
    expand_includes(${dir} "${tree}" tree nested)
    # The tree is written at depth 2 in its own fragment: shift it to the include's depth.
    string(LENGTH "${pad}" depth)
    if(depth LESS 2)
      message(FATAL_ERROR "${name}: included at depth ${depth}")
    endif()
    string(SUBSTRING "${pad}" 2 -1 shift)
    string(REPLACE "\n" "\n${shift}" tree "${shift}${tree}")
    string(REGEX REPLACE "\n +\n" "\n\n" tree "${tree}")
    string(REPLACE "${line}" "\n${tree}" text "${text}")
    string(APPEND lifted "${nested}${child_lifted}")
  endwhile()
  set(${out_text} "${text}" PARENT_SCOPE)
  set(${out_lifted} "${lifted}" PARENT_SCOPE)
endfunction()

set(included "")
foreach(frag ${FRAGMENTS})
  file(READ ${frag} text)
  string(REGEX MATCHALL "<!-- include [^ ]+ -->" found "${text}")
  foreach(inc ${found})
    string(REGEX REPLACE "<!-- include ([^ ]+) -->" "\\1" inc "${inc}")
    list(APPEND included ${inc})
  endforeach()
endforeach()

set(body "")
foreach(frag ${FRAGMENTS})
  get_filename_component(name ${frag} NAME)
  get_filename_component(dir ${frag} DIRECTORY)
  if(name IN_LIST included)
    continue()
  endif()
  fragment_body(${frag} text)
  expand_includes(${dir} "${text}" text lifted)
  # The lifted objects go where the fragment's own objects begin.
  string(REGEX MATCH "^[ \n]*\n" lead "${text}")
  string(LENGTH "${lead}" lead_length)
  string(SUBSTRING "${text}" ${lead_length} -1 text)
  string(APPEND body "<!-- ${frag} -->\n${lead}${lifted}${text}\n")
endforeach()
file(WRITE ${OUT}.tmp "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<interface>\n  <requires lib=\"gtk+\" version=\"2.24\"/>\n${body}</interface>\n")
file(RENAME ${OUT}.tmp ${OUT})
