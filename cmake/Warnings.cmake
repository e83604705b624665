# Every target of ours builds clean with -Wall -Wextra.
function(fenro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
