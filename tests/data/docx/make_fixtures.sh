#!/usr/bin/env bash
# Makes the .docx fixtures of the document import tests from the readable
# sources beside this script, and the word processor's own plain-text export of
# each (*.txt, UTF-8), which the tests compare with what the import reads.
# Needs soffice (Debian: libreoffice-writer-nogui). The results are committed;
# run this again after changing a source.
#   tests/data/docx/make_fixtures.sh
set -euo pipefail
cd "$(dirname "$0")"
command -v soffice >/dev/null || { echo "soffice not found: apt-get install libreoffice-writer-nogui" >&2; exit 1; }

profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
office() { soffice -env:UserInstallation="file://$profile" --headless "$@" >/dev/null; }

# HTML goes through the word processor's HTML import, not the web editor's.
office --infilter="HTML (StarWriter)" --convert-to docx:"MS Word 2007 XML" ./*.html
office --convert-to docx:"MS Word 2007 XML" ./*.fodt
office --convert-to "txt:Text (encoded):UTF8" ./*.docx
ls ./*.docx
