# The games' pictures, animations, sounds and music, made at build time from
# the readable sources of assets/source/games/<folder>/ into the staged
# games/<folder>/:
#   art.txt and *.svg      -> pictures, animations and their atlases, drawn
#                             by tools/gen_game_art.cpp (one run a folder),
#                             with a contact sheet of the folder in
#                             ${CMAKE_BINARY_DIR}/game_sheets/ for review;
#   effects.txt            -> sounds, rows "sfx/<name>.ogg | sox effects" as
#                             in assets/source/sounds/effects.txt, made by
#                             tools/make_sound.sh;
#   sfx/<name>.txt         -> sfx/<name>.ogg, a music score made by
#                             tools/make_music.sh (a seamless loop, or a
#                             theme played once when the score has an
#                             ending);
#   song.txt               -> a song file and its notes (cmake/GameSong.cmake).
# Included after cmake/Sounds.cmake and cmake/Music.cmake: their manifests,
# which the reproducibility tests read, are written again with these files.

include(${CMAKE_CURRENT_LIST_DIR}/GameSong.cmake)

set(TOLVA_GAME_SOURCES ${PROJECT_SOURCE_DIR}/assets/source/games)
set(TOLVA_GAME_SHEETS ${CMAKE_BINARY_DIR}/game_sheets)
file(GLOB game_folders LIST_DIRECTORIES true ${TOLVA_GAME_SOURCES}/*)
foreach(source_folder IN LISTS game_folders)
  if(NOT IS_DIRECTORY ${source_folder})
    continue()
  endif()
  get_filename_component(game ${source_folder} NAME)

  # Pictures and animations.
  set(art ${source_folder}/art.txt)
  if(EXISTS ${art})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${art})
    file(GLOB svgs CONFIGURE_DEPENDS ${source_folder}/*.svg)
    file(STRINGS ${art} rows REGEX "^[ \t]*[^# \t].*[|]")
    set(outputs "")
    foreach(row IN LISTS rows)
      string(REGEX REPLACE "^[ \t]*([^|]*[^ \t|])[ \t]*[|].*" "\\1" name "${row}")
      list(APPEND outputs games/${game}/${name})
      if(name MATCHES "[.]xml$")
        if(row MATCHES "atlas[ \t]*=[ \t]*([^; \t|]+)")
          list(APPEND outputs games/${game}/${CMAKE_MATCH_1})
        else()
          string(REGEX REPLACE "[.]xml$" "_frames.png" atlas "${name}")
          list(APPEND outputs games/${game}/${atlas})
        endif()
      endif()
    endforeach()
    list(POP_FRONT outputs first)
    set(byproducts ${TOLVA_GAME_SHEETS}/${game}.png)
    foreach(output IN LISTS outputs)
      list(APPEND byproducts ${TOLVA_STAGED_ASSETS}/${output})
    endforeach()
    tolva_generated_asset(${first}
      COMMAND gen_game_art -o ${TOLVA_STAGED_ASSETS}/games/${game} ${art} ${PROJECT_SOURCE_DIR}/assets/source/art
              --sheet ${TOLVA_GAME_SHEETS}/${game}.png
      DEPENDS gen_game_art ${art} ${svgs} ${PROJECT_SOURCE_DIR}/assets/source/art/style.txt
      BYPRODUCTS ${byproducts})
  endif()

  # Sound effects.
  set(effects ${source_folder}/effects.txt)
  if(EXISTS ${effects})
    tolva_read_sound_list(${effects} 2 game_effect)
    if(game_effect_count GREATER 0)
      math(EXPR last "${game_effect_count} - 1")
      foreach(i RANGE ${last})
        set(path "${game_effect_${i}_1}")
        if(NOT path MATCHES "^sfx/[A-Za-z0-9_ ()-]+\\.ogg$")
          message(FATAL_ERROR "${effects}:${game_effect_line_${i}}: \"${path}\" is no sfx/<name>.ogg path of "
                              "letters, digits, blanks, _, - and brackets")
        endif()
        separate_arguments(sox_effects UNIX_COMMAND "${game_effect_${i}_2}")
        tolva_sound_serial(serial "games/${game}/${path}")
        tolva_sound_asset("games/${game}/${path}" effect ${serial} ${sox_effects})
      endforeach()
    endif()
  endif()

  # The song, if the game sings one (cmake/GameSong.cmake).
  tolva_game_song(${source_folder} ${game})

  # Music.
  file(GLOB scores CONFIGURE_DEPENDS ${source_folder}/sfx/*.txt)
  foreach(score IN LISTS scores)
    get_filename_component(name ${score} NAME_WE)
    set(path "games/${game}/sfx/${name}.ogg")
    tolva_sound_serial(serial "${path}")
    tolva_generated_asset("${path}"
      COMMAND sh ${TOLVA_MUSIC_TOOL} @OUTPUT@ ${serial} $<TARGET_FILE:music_score> ${score} ${TOLVA_SOUND_FONT}
      DEPENDS ${TOLVA_MUSIC_TOOL} music_score ${score})
    # The music manifest's text, as cmake/Music.cmake left it.
    string(APPEND manifest "${path}\t${serial}\t${score}\n")
  endforeach()
endforeach()
tolva_write_if_changed(${TOLVA_SOUND_MANIFEST} "${TOLVA_SOUND_MANIFEST_TEXT}")
tolva_write_if_changed(${TOLVA_MUSIC_MANIFEST} "${manifest}")
