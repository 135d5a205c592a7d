#!/bin/bash
# prose_spelling.sh STAGE ALLOW_FOLDER
# Spells the free prose of both languages with hunspell: the staged content
# sets (Latin-1, their codes and dictation marks removed) and the guide pages.
# A word that the dictionary does not know must be in the language's
# allow-list (ALLOW_FOLDER/spelling_<folder>.txt, one word a line: names,
# sounds and words the dictionary lacks). Prints the unknown words, one a
# line, and fails when there are any.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: prose_spelling.sh STAGE ALLOW_FOLDER" >&2
    exit 2
fi
stage=$1 allow=$2
command -v hunspell >/dev/null || { echo "hunspell is not installed (tools/setup.sh installs it)" >&2; exit 1; }

# The sets of the free prose: passages, stories, transcriptions, dictations.
sets=(9020 9021 9024 9026 9028 9080 9081 9082)
for n in $(seq 9030 9041) $(seq 9050 9061) $(seq 9064 9073); do sets+=("$n"); done

work=$(mktemp -d "${TMPDIR:-/tmp}/prose_spelling.XXXXXX")
trap 'rm -rf "$work"' EXIT

failed=0
for language in en:contents:en_US sp:contents_sp:es_ES; do
    IFS=: read -r folder contents dictionary <<<"$language"
    allowed="$allow/spelling_$folder.txt"
    [ -f "$allowed" ] || { echo "no allow-list $allowed" >&2; exit 1; }
    sed -e '/^#/d' -e '/^$/d' "$allowed" | sort -u >"$work/allowed"
    # One text per language (a dictionary takes a while to load): each set
    # with its marks out, codes and separators as line breaks (hunspell
    # splits lines longer than 8 KB inside words), in UTF-8; then the page.
    : >"$work/text"
    for n in "${sets[@]}"; do
        file="$stage/resources/$contents/0$n.CNT"
        [ -f "$file" ] || { echo "missing $file" >&2; failed=1; continue; }
        LC_ALL=C sed -e $'s/\x1f{[^}]*}//g' -e $'s/\x1f./\\n/g' "$file" | LC_ALL=C tr '\007\037' '\n\n' |
            iconv -f ISO-8859-1 -t UTF-8 >>"$work/text"
        echo >>"$work/text"
    done
    page="$stage/guide/$folder/index.html"
    [ -f "$page" ] || { echo "missing $page" >&2; failed=1; }
    # Whether hunspell splits a word at an apostrophe varies from run to
    # run, so English contractions are written out and a possessive "'s"
    # dropped first: the stems are spelled either way.
    for part in text page.html; do
        if [ "$part" = text ]; then source="$work/text"; else source="$page"; fi
        [ -f "$source" ] || continue
        sed -E -e "s/([Cc])an't/\1an not/g" -e "s/([Ww])on't/\1ill not/g" -e "s/n't\b/ not/g" \
            -e "s/'ve\b/ have/g" -e "s/'re\b/ are/g" -e "s/'ll\b/ will/g" -e "s/'m\b/ am/g" \
            -e "s/'d\b/ would/g" -e "s/'s\b//g" "$source" >"$work/spelled.$part"
    done
    hunspell -l -d "$dictionary" -i UTF-8 "$work/spelled.text" >"$work/unknown" || failed=1
    if [ -f "$work/spelled.page.html" ]; then
        hunspell -H -l -d "$dictionary" -i UTF-8 "$work/spelled.page.html" >>"$work/unknown" || failed=1
    fi
    sort -u "$work/unknown" | { grep -vxF -f "$work/allowed" || true; } |
        sed "s/.*/$folder: unknown word \"&\"/" >"$work/report"
    if [ -s "$work/report" ]; then
        cat "$work/report"
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "the free prose of both languages is spelled right"
exit "$failed"
