# The on-screen keyboards of the staged asset folder, made at build time by
# tools/gen_keyboards.cpp from the keyboard table and the art set:
#   assets/source/keyboards/keyboards.txt   the keys of each keyboard
#   assets/source/art/style.txt, templates/ the house style and the SVG
#                                           templates of keys, panels, hands
# One run makes every keyboard: the layout and hands files named below and the
# pictures they name (each keyboard's folder, its hands' folder). A file whose
# bytes would not change is not written again.

set(TOLVA_KEYBOARD_TABLE ${PROJECT_SOURCE_DIR}/assets/source/keyboards/keyboards.txt)
set(TOLVA_ART_FOLDER ${PROJECT_SOURCE_DIR}/assets/source/art)
file(GLOB TOLVA_ART_TEMPLATES CONFIGURE_DEPENDS ${TOLVA_ART_FOLDER}/templates/*.svg)

set(keyboard_files
  keyboards/ergonomic/ergonomic.xml keyboards/ergonomic/hands.xml
  keyboards/numeric/numeric.xml keyboards/numeric/hands.xml
  keyboards/undersea/undersea.xml
  keyboards/reports/reportkey.xml
  keyboards/standard/hands.xml)
set(keyboard_byproducts "")
foreach(file IN LISTS keyboard_files)
  list(APPEND keyboard_byproducts ${TOLVA_STAGED_ASSETS}/${file})
endforeach()
tolva_generated_asset(keyboards/standard/standard.xml
  COMMAND gen_keyboards --out ${TOLVA_STAGED_ASSETS} ${TOLVA_KEYBOARD_TABLE} ${TOLVA_ART_FOLDER}
  DEPENDS gen_keyboards ${TOLVA_KEYBOARD_TABLE} ${TOLVA_ART_FOLDER}/style.txt ${TOLVA_ART_TEMPLATES}
  BYPRODUCTS ${keyboard_byproducts})
