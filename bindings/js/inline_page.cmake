# cmake -DPAGE=... -DGLUE=... -DAPI=... -DOUTPUT=... -P inline_page.cmake
# Makes the key-checking page self-contained: the module's glue (with the
# wasm embedded) and the API are written into the page's own script, so it
# works opened from a file as well as served.
file(READ ${PAGE} page)
file(READ ${GLUE} glue)
file(READ ${API} api)
string(REGEX REPLACE "import createVornCryptModule from [^\n]*\n" "" api "${api}")
string(FIND "${glue}${api}" "</script" closing)
if(NOT closing EQUAL -1)
    message(FATAL_ERROR "the library's script holds </script and cannot be inlined")
endif()
string(REPLACE "/* @LIBRARY@ */" "${glue}\n${api}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
