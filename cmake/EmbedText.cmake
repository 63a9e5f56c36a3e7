# manyfold_embed_text(TARGET SYMBOL FILE): the file's bytes become `const std::string_view manyfold::SYMBOL`
# in TARGET, made again whenever the file changes (embed_text.cmake does the writing).
function(manyfold_embed_text target symbol file)
  get_filename_component(source "${file}" ABSOLUTE)
  get_filename_component(name "${file}" NAME)
  string(MAKE_C_IDENTIFIER "${name}" identifier)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded_${identifier}.cpp")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
    DEPENDS "${source}" ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
    COMMENT "Embedding ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
