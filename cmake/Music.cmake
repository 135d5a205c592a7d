# The twelve built-in music tracks, made at build time from the text scores
# of assets/source/music/ (our own tunes and arrangements): tools/music_score
# writes each score as a MIDI file, and tools/make_music.sh renders it with
# fluidsynth and the FluidR3 General MIDI sound font, cuts the loop with sox
# and encodes it as Ogg Vorbis. A track is made again only when its score,
# the score tool or the script changes. Each track's Ogg serial number comes
# from its path, so every build writes the same bytes.
#
# The tracks keep the names the settings screen asks for; the virtual file
# system's lower-cased keys let "music/05jazz_01.ogg" reach "05Jazz".

set(TOLVA_MUSIC_TOOL ${PROJECT_SOURCE_DIR}/tools/make_music.sh)
set(TOLVA_MUSIC_SCORES ${PROJECT_SOURCE_DIR}/assets/source/music)
set(TOLVA_MUSIC_MANIFEST ${CMAKE_BINARY_DIR}/music_sources/manifest.txt)
set(TOLVA_MUSIC_TRACKS 01blues 02classical 03country 04easy 05Jazz 06reggae 07rock 08hiphop 09worldbeat 10dance
                       11latin 12kids)

find_program(TOLVA_PROGRAM_fluidsynth fluidsynth)
find_file(TOLVA_SOUND_FONT FluidR3_GM.sf2 PATHS /usr/share/sounds/sf2 NO_DEFAULT_PATH)
if(NOT TOLVA_PROGRAM_fluidsynth OR NOT TOLVA_SOUND_FONT)
  message(FATAL_ERROR "fluidsynth or FluidR3_GM.sf2 not found: install the Debian packages fluidsynth and "
                      "fluid-soundfont-gm (tools/setup.sh does)")
endif()

set(manifest "")
foreach(track IN LISTS TOLVA_MUSIC_TRACKS)
  string(TOLOWER ${track} score_name)
  set(score ${TOLVA_MUSIC_SCORES}/${score_name}.txt)
  set(path music/${track}_01.ogg)
  tolva_sound_serial(serial ${path})
  tolva_generated_asset(${path}
    COMMAND sh ${TOLVA_MUSIC_TOOL} @OUTPUT@ ${serial} $<TARGET_FILE:music_score> ${score} ${TOLVA_SOUND_FONT}
    DEPENDS ${TOLVA_MUSIC_TOOL} music_score ${score})
  string(APPEND manifest "${path}\t${serial}\t${score}\n")
endforeach()
tolva_write_if_changed(${TOLVA_MUSIC_MANIFEST} "${manifest}")

if(TOLVA_BUILD_TESTS)
  # Every track made again is byte-identical to the staged one; every MIDI
  # file, read back by midicsv, holds its score's notes and tempo; a score
  # with an ending makes a track that plays once and ends.
  # Making every track again is left to the normal build: the sanitizer
  # build's score tool is run by the two tests below.
  if(NOT TOLVA_SANITIZE)
    add_test(NAME music_tracks_reproducible
      COMMAND bash ${PROJECT_SOURCE_DIR}/tests/assets/music_reproducible.sh ${TOLVA_MUSIC_TOOL}
              $<TARGET_FILE:music_score> ${TOLVA_SOUND_FONT} ${TOLVA_MUSIC_MANIFEST} ${TOLVA_STAGED_ASSETS})
    set_tests_properties(music_tracks_reproducible PROPERTIES TIMEOUT 1200)
  endif()
  add_test(NAME music_scores_read_back
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/assets/music_scores.sh $<TARGET_FILE:music_score> ${TOLVA_MUSIC_SCORES})
  add_test(NAME music_played_once
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/assets/music_once.sh ${TOLVA_MUSIC_TOOL} $<TARGET_FILE:music_score>
            ${TOLVA_SOUND_FONT})
  set_tests_properties(music_scores_read_back PROPERTIES TIMEOUT 300)
endif()
