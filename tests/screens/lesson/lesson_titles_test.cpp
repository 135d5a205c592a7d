// The lessons that come with the program name themselves in both languages:
// lists and details show the learner's part, and every other title and
// description as it is.
#include "screens/lesson/lesson_titles.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/screens/screen_test_support.h"

namespace {

using screen_test::Str;

TEST(LessonTitlesTest, TheLearnersPartOfATitleOfBothLanguages)
{
    struct Case {
        const char* title;
        const char* english;
        const char* spanish;
    } const cases[] = {
        {"Everyday words \xB7 Palabras de todos los d\xED"
         "as",
         "Everyday words",
         "Palabras de todos los d\xED"
         "as"},
        {"Speed test \xB7 Prueba de velocidad", "Speed test", "Prueba de velocidad"},
        // A title of one language, or a dot without its blanks, stays whole.
        {"A day at the park (English)", "A day at the park (English)", "A day at the park (English)"},
        {"Dots\xB7"
         "between",
         "Dots\xB7"
         "between",
         "Dots\xB7"
         "between"},
        {"", "", ""},
        // The first separator parts the languages.
        {"A \xB7 B \xB7 C", "A", "B \xB7 C"},
        // A lesson of the course: its keys and its number, in both.
        {"f d s a \xB7 1", "f d s a \xB7 1", "f d s a \xB7 1"},
        {"0-9 . \xB7 R12", "0-9 . \xB7 R12", "0-9 . \xB7 R12"},
        {"Lesson \xB7 R", "Lesson", "R"},
        {"Lesson \xB7 Round 2", "Lesson", "Round 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(Str(TitleForLearner(c.title, false)), c.english);
        EXPECT_EQ(Str(TitleForLearner(c.title, true)), c.spanish);
    }
}

TEST(LessonTitlesTest, TheLearnersLineOfTheDescriptionOfALessonOfBothLanguages)
{
    struct Case {
        const char* title;
        const char* description;
        const char* english;
        const char* spanish;
    } const cases[] = {
        {"Words \xB7 Palabras", "Common words.\nPalabras comunes.", "Common words.", "Palabras comunes."},
        // The learner's own lesson: its description stays as written.
        {"My lesson", "First line.\nSecond line.", "First line.\nSecond line.", "First line.\nSecond line."},
        {"Words \xB7 Palabras", "Only one line.", "Only one line.", "Only one line."},
        {"Words \xB7 Palabras", "", "", ""},
        // A lesson of the course keeps its title whole, but its description
        // has a line in each language.
        {"f d s a \xB7 2", "Drill.\nEjercicio.", "Drill.", "Ejercicio."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(Str(DescriptionForLearner(c.title, c.description, false)), c.english);
        EXPECT_EQ(Str(DescriptionForLearner(c.title, c.description, true)), c.spanish);
    }
}

}  // namespace
