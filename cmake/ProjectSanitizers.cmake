# Sanitizers apply to every target of the tree, the plug-in and its host
# stand-in alike, so a fault is caught on whichever side of the boundary.
if(TOLVERN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
