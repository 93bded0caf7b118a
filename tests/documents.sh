#!/usr/bin/env bash
# The README and the manual page name exactly the program's markers. For
# each kind of line, the README's bullet "**Kind:**" and the manual page's
# paragraph "Kind:" name its markers, the README as code spans and the page
# in quotes; each is compared with the program's own list.
# Usage: documents.sh LIST_MARKERS README PAGE
set -uo pipefail
# shellcheck source=tests/lib.sh
source "$(dirname "$0")/lib.sh"
needs groff groff-base
list_markers=$1 readme=$2 page=$3

"$list_markers" | cut -f 1,2 | sort >"$work/program"
[[ -s $work/program ]] || { fail list_markers "no markers listed"; finish; }

# LABEL<TAB>MARKER for each marker that a document names, from paragraphs
# whose first line begins with a label of the program's lists.
labels=$(cut -f 1 "$work/program" | sort -u | paste -sd '|')
named() {
    perl -e '
        my ($labels, $start, $span) = @ARGV;
        local $/ = ""; # a paragraph at a time
        while (my $paragraph = <STDIN>) {
            $paragraph =~ s/\n\s*/ /g;
            next unless $paragraph =~ /^$start($labels):/;
            my $label = $1;
            print "$label\t$1\n" while $paragraph =~ /$span/g;
        }' "$labels" "$@"
}
# The README's bullets, each taken as a paragraph of its own.
# shellcheck disable=SC2016 # the backticks are Markdown's
sed 's/^- /\n- /' "$readme" | named '- \*\*' '`([^`]+)`' | sort >"$work/readme"
groff -man -Tutf8 -rLL=80n "$page" 2>/dev/null | sed 's/.\x08//g; s/^ *//' | named '' '“([^”]+)”' | sort >"$work/page"

for document in readme page; do
    name=$([[ $document == readme ]] && echo "README.md" || echo "the manual page")
    ok=1
    while IFS=$'\t' read -r label marker; do
        fail "$document" "the program's list for \"$label\" has \"$marker\", which $name does not name there"
        ok=0
    done < <(comm -23 "$work/program" "$work/$document")
    while IFS=$'\t' read -r label marker; do
        fail "$document" "$name names \"$marker\" under \"$label\", which is not in the program's list"
        ok=0
    done < <(comm -13 "$work/program" "$work/$document")
    [[ $ok == 0 ]] || pass "$document names the program's markers ($(wc -l <"$work/$document"))"
done
finish
