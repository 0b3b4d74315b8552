# cmake -DPAGE=... -DSCRIPT=... -DPACKAGE=... -DESBUILD=... [-DPUBLIC_KEY=hex]
#       -DOUTPUT=... -P inline_page.cmake
# Makes the key-checking page self-contained: its script, the package
# bundled for the browser with the module's wasm embedded, is written into
# the page, so it works opened from a file as well as served. The script
# is bundled from the package's folder, where its imports resolve as a
# browser's bundler resolves them.
# @NAME@ in a string is text here, not a variable.
cmake_policy(SET CMP0053 NEW)
execute_process(
    COMMAND ${ESBUILD} --bundle --format=esm --platform=browser --log-level=warning
    INPUT_FILE ${SCRIPT}
    WORKING_DIRECTORY ${PACKAGE}
    OUTPUT_VARIABLE script
    RESULT_VARIABLE bundled)
if(NOT bundled EQUAL 0)
    message(FATAL_ERROR "esbuild could not bundle the page's script")
endif()
string(FIND "${script}" "</script" closing)
if(NOT closing EQUAL -1)
    message(FATAL_ERROR "the page's script holds </script and cannot be inlined")
endif()
file(READ ${PAGE} page)
string(REPLACE "@PUBLIC_KEY@" "${PUBLIC_KEY}" page "${page}")
string(REPLACE "/* @SCRIPT@ */" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
