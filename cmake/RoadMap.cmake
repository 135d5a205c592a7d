# The road trip's map, made at build time from assets/source/games/roadtrip/
# roadmap.txt by tools/gen_road_map.cpp (seeded; a map that breaks a rule
# stops the build):
#   games/roadtrip/roadnodes.xml    the map file the game reads;
#   games/roadtrip/background.png   its roads, the screen's background, drawn
#                                   by the art tool from the SVG the map tool
#                                   writes into ${CMAKE_BINARY_DIR}/road_map/;
#   road_map/review.png             the roads with every dot and letter, for
#                                   review (not staged).
set(road_source ${PROJECT_SOURCE_DIR}/assets/source/games/roadtrip/roadmap.txt)
set(road_folder ${CMAKE_BINARY_DIR}/road_map)
set(road_art ${PROJECT_SOURCE_DIR}/assets/source/art)
tolva_generated_asset(games/roadtrip/roadnodes.xml
  COMMAND gen_road_map -o @OUTPUT@ --svg ${road_folder}/roads.svg --review ${road_folder}/review.svg ${road_source}
  DEPENDS gen_road_map ${road_source}
  BYPRODUCTS ${road_folder}/roads.svg ${road_folder}/review.svg)
tolva_write_if_changed(${road_folder}/roads.txt "background.png | roads.svg#roads | 1024 768\n")
tolva_write_if_changed(${road_folder}/review.txt "review.png | review.svg#review | 1024 768\n")
tolva_generated_asset(games/roadtrip/background.png
  COMMAND gen_game_art -o ${TOLVA_STAGED_ASSETS}/games/roadtrip ${road_folder}/roads.txt ${road_art}
  DEPENDS gen_game_art ${road_folder}/roads.txt ${road_folder}/roads.svg ${road_art}/style.txt)
tolva_generated_file(${road_folder}/review.png
  COMMAND gen_game_art -o ${road_folder} ${road_folder}/review.txt ${road_art}
  DEPENDS gen_game_art ${road_folder}/review.txt ${road_folder}/review.svg ${road_art}/style.txt)

# Made again into the build folder, the map and its pictures' sources are the
# same bytes (those of the build that made the staged map).
if(TOLVA_BUILD_TESTS)
  set(road_again ${CMAKE_BINARY_DIR}/road_map_again)
  if(NOT TOLVA_STAGED_ASSETS_OWN)
    set(road_folder ${TOLVA_ASSETS_FROM}/road_map)
  endif()
  add_test(NAME road_map_reproducible
    COMMAND sh -c "\"$0\" -o \"$1/roadnodes.xml\" --svg \"$1/roads.svg\" --review \"$1/review.svg\" \"$2\" && cmp \"$1/roadnodes.xml\" \"$3/games/roadtrip/roadnodes.xml\" && cmp \"$1/roads.svg\" \"$4/roads.svg\" && cmp \"$1/review.svg\" \"$4/review.svg\""
            $<TARGET_FILE:gen_road_map> ${road_again} ${road_source} ${TOLVA_STAGED_ASSETS} ${road_folder})
endif()
