# Where the installed program lives. The programs, the scanner source manager they load and the help
# documents sit together in a folder of their own, found from the program's own resolved path; bin
# holds relative links to the programs, so any prefix works.
set(LEVELORA_APP_ID org.example.levelora)
set(LEVELORA_PROGRAM_DIR lib/levelora)
set(LEVELORA_ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/icons/${LEVELORA_APP_ID}.svg)

# Installs a program (its file named as its target) into the program folder, with its link in bin.
function(levelora_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${LEVELORA_PROGRAM_DIR})
  set(links ${CMAKE_BINARY_DIR}/bin-links)
  file(MAKE_DIRECTORY ${links})
  file(CREATE_LINK ../${LEVELORA_PROGRAM_DIR}/${target} ${links}/${target} SYMBOLIC)
  install(FILES ${links}/${target} DESTINATION bin)
endfunction()
