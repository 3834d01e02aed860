# Command images: levelora_add_command_images(<target>) adds them to the target as a Qt resource.
# The images come from the installed Breeze icon theme, read at build time (the theme's files are
# not kept in the repository); images no theme has are ours, in images/. At run time the Qt SVG
# plugins (libqt6svg6) render them.

set(LEVELORA_BREEZE_DIR /usr/share/icons/breeze CACHE PATH "Root of the Breeze icon theme")

# One entry per image, in list order: "breeze:<path inside the theme>" or "own:<file in images/>".
set(levelora_tools_images
  own:open-folder-document.svg          # 0 actOpen
  own:flatbed-scanner.svg               # 1 actScan
  breeze:actions/16/document-save.svg   # 2 actSave
  own:crossed-tools.svg                 # 3 actOption
  own:exit-door.svg                     # 4 actClose
  breeze:actions/16/edit-undo.svg       # 5 actUndo
  breeze:actions/16/edit-copy.svg       # 6 actCopy
  breeze:actions/16/edit-paste.svg      # 7 actPaste
  breeze:actions/16/edit-cut.svg        # 8 actTrim
  own:mirror-left-right.svg             # 9 actMirror
  own:mirror-top-bottom.svg             # 10 actFlip
  breeze:actions/16/view-refresh.svg    # 11 actRotate
  own:loupe.svg                         # 12 actLoupe
  own:zoom-same.svg                     # 13 actZoomSame
  own:zoom-picture.svg                  # 14 actZoomAll
  own:zoom-plus.svg                     # 15 actZoomIn
  own:zoom-minus.svg                    # 16 actZoomOut
  breeze:actions/16/edit-find.svg       # 17 actZoomAs
  own:fit-window.svg                    # 18 actFitWindow
  own:set-square.svg                    # 19 actRevise
  own:help-book.svg                     # 20 actShowHelp
  breeze:actions/16/help-about.svg      # 21 actAbout
  own:windows-cascade.svg               # 22 actWinCascade
  own:windows-one-above-other.svg       # 23 actWinTileHorz
  own:windows-side-by-side.svg          # 24 actWinTileVert
)
set(levelora_rotate_images
  breeze:actions/16/object-rotate-left.svg         # 0 counter-clockwise
  breeze:actions/16/object-rotate-right.svg        # 1 clockwise
  own:level-horizontal.svg                         # 2 horizontal
  own:level-vertical.svg                           # 3 vertical
  breeze:actions/16/dialog-cancel.svg              # 4 cancel
)

# Each image is in the resource under its list and index (":/levelora/tools/3.svg").
function(levelora_add_command_images target)
  set(files "")
  foreach(list tools rotate)
    set(index 0)
    foreach(entry IN LISTS levelora_${list}_images)
      string(REGEX REPLACE "^([a-z]+):(.*)$" "\\1" origin "${entry}")
      string(REGEX REPLACE "^([a-z]+):(.*)$" "\\2" name "${entry}")
      if(origin STREQUAL "breeze")
        set(file ${LEVELORA_BREEZE_DIR}/${name})
      else()
        set(file ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/images/${name})
      endif()
      if(NOT EXISTS ${file})
        message(FATAL_ERROR "Command image ${list}/${index} not found: ${file}"
                            " (is the package breeze-icon-theme installed?)")
      endif()
      set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${list}/${index}.svg)
      list(APPEND files ${file})
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  qt_add_resources(${target} levelora_command_images PREFIX /levelora FILES ${files})
endfunction()
