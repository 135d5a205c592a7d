#!/bin/sh
# lesson_words.sh HUNSPELL DICTIONARY OUTPUT SOURCE...
# Writes to OUTPUT the words of the lesson sources that hunspell's
# DICTIONARY accepts, one a line: the words of the language that a system
# word list of base forms lacks (plurals, verb forms). The escapes of the
# sources (\n between a text's English and Spanish lines, \A, \~ ...) are
# taken out first, so that they do not run into the words.
set -eu
if [ $# -lt 4 ]; then
    echo "usage: lesson_words.sh HUNSPELL DICTIONARY OUTPUT SOURCE..." >&2
    exit 2
fi
hunspell=$1 dictionary=$2 output=$3
shift 3
sed -E 's/\\(\{[^}]*\}|.)/ /g' "$@" | "$hunspell" -d "$dictionary" -G -i utf-8 >"$output.part"
mv "$output.part" "$output"
