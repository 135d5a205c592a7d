# A game's song (assets/source/games/<folder>/song.txt, the format in
# tools/game_art/song.h), made at build time into the staged games/<folder>/:
#   sfx/21001.xml              the song file, written by tools/gen_song.cpp;
#   sfx/<melody>_<note>.ogg    each note of each melody, synthesised by sox
#                              at its pitch with the melody's voice (through
#                              tools/make_sound.sh, as the effects are);
# the endings are scores of sfx/ and made with the game's music. The song
# is read here only for the notes' sounds; gen_song checks it whole.
# A macro, run by cmake/GameArt.cmake for each game folder, so that the
# sounds join the sound manifest.
macro(tolva_game_song source_folder game)
  set(song_source ${source_folder}/song.txt)
  if(EXISTS ${song_source})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${song_source})
    file(STRINGS ${song_source} song_lines)
    set(song_melody "")
    set(song_voice "")
    set(song_clips "")
    set(song_clip_files "")
    set(song_letters C _ D _ E F _ G _ A _ B)
    foreach(song_line IN LISTS song_lines)
      if(song_line MATCHES "^[ \t]*melody[ \t]+([a-z]+)")
        set(song_melody ${CMAKE_MATCH_1})
      elseif(song_line MATCHES "^[ \t]*voice[ \t]+(.*)$")
        set(song_voice "${CMAKE_MATCH_1}")
      elseif(song_line MATCHES "^[ \t]*notes[ \t]+(.*)$" AND NOT song_melody STREQUAL "")
        string(REGEX MATCHALL "[A-G][#b]?[0-8]" song_notes "${CMAKE_MATCH_1}")
        foreach(song_note IN LISTS song_notes)
          string(REPLACE "#" "s" song_name "${song_note}")
          string(TOLOWER "${song_name}" song_name)
          set(song_path games/${game}/sfx/${song_melody}_${song_name}.ogg)
          if(song_path IN_LIST song_clips)
            continue()
          endif()
          list(APPEND song_clips ${song_path})
          list(APPEND song_clip_files ${TOLVA_STAGED_ASSETS}/${song_path})
          # Semitones from A4 (MIDI note 69).
          string(SUBSTRING "${song_note}" 0 1 song_letter)
          string(REGEX REPLACE ".*([0-8])$" "\\1" song_octave "${song_note}")
          list(FIND song_letters ${song_letter} song_step)
          if(song_note MATCHES "#")
            math(EXPR song_step "${song_step} + 1")
          elseif(song_note MATCHES "^.b")
            math(EXPR song_step "${song_step} - 1")
          endif()
          math(EXPR song_pitch "12 * (${song_octave} + 1) + ${song_step} - 69")
          string(REPLACE "{pitch}" "${song_pitch}" song_effects "${song_voice}")
          separate_arguments(song_effects UNIX_COMMAND "${song_effects}")
          tolva_sound_serial(song_serial "${song_path}")
          tolva_sound_asset("${song_path}" effect ${song_serial} ${song_effects} DEPENDS ${song_source})
        endforeach()
      endif()
    endforeach()
    file(GLOB song_scores CONFIGURE_DEPENDS ${source_folder}/sfx/*.txt)
    tolva_generated_asset(games/${game}/sfx/21001.xml
      COMMAND gen_song -o @OUTPUT@ ${song_source}
      DEPENDS gen_song ${song_source} ${song_scores})
    # Each melody played from its notes at the song's tempo, for listening
    # to before the song ships: ${CMAKE_BINARY_DIR}/song_review/<game>/.
    set(song_review ${CMAKE_BINARY_DIR}/song_review/${game})
    tolva_generated_file(${song_review}/tug.wav
      COMMAND gen_song --review ${song_review} ${song_source} ${TOLVA_STAGED_ASSETS}/games/${game}/sfx
      DEPENDS gen_song ${song_source} ${TOLVA_STAGED_ASSETS}/games/${game}/sfx/21001.xml ${song_clip_files}
      BYPRODUCTS ${song_review}/sealion.wav ${song_review}/shark.wav ${song_review}/starfish.wav)
    # Written again into the build folder, the song file is the same bytes.
    if(TOLVA_BUILD_TESTS)
      set(song_again ${CMAKE_BINARY_DIR}/song_again/${game}.xml)
      add_test(NAME game_song_${game}_reproducible
        COMMAND sh -c "\"$0\" -o \"$1\" \"$2\" && cmp \"$1\" \"$3\""
                $<TARGET_FILE:gen_song> ${song_again} ${song_source} ${TOLVA_STAGED_ASSETS}/games/${game}/sfx/21001.xml)
    endif()
  endif()
endmacro()
