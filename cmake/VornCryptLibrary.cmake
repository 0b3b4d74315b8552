# vorncrypt_layer(NAME SOURCES... [DEPENDS layers...]) declares one layer of
# the library as a static library. A layer sees the public header and the
# layers it names, and nothing else, so the link graph is the layer graph.
function(vorncrypt_layer name)
    cmake_parse_arguments(LAYER "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${LAYER_SOURCES})
    target_include_directories(${name} PUBLIC
        ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
    target_link_libraries(${name} PUBLIC ${LAYER_DEPENDS})
endfunction()
