string(REPLACE "|" ";" FRAGMENTS "${FRAGMENTS}")
# Joins GtkBuilder fragments into one document: the objects of every fragment, in order,
# under one <interface> with one <requires>.
set(body "")
foreach(frag ${FRAGMENTS})
  file(READ ${frag} text)
  string(REGEX REPLACE "^.*<interface[^>]*>" "" text "${text}")
  string(REGEX REPLACE "</interface>.*$" "" text "${text}")
  string(REGEX REPLACE "<requires[^>]*/>" "" text "${text}")
  string(APPEND body "<!-- ${frag} -->\n${text}\n")
endforeach()
file(WRITE ${OUT}.tmp "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<interface>\n  <requires lib=\"gtk+\" version=\"2.24\"/>\n${body}</interface>\n")
file(RENAME ${OUT}.tmp ${OUT})
