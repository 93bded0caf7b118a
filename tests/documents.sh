#!/usr/bin/env bash
# The README, the manual page and the Windows zip's README state the same
# rules. Each states each rule once, in a paragraph that begins with its
# label (the README's bullet "**Kind:**", the page's and the zip's
# "Kind:"); and for each kind of line that the program has a list of, that
# paragraph names exactly its markers, the README as code spans, the page
# in quotes and the zip's README in double quotes, each compared with the
# program's own list.
# Usage: documents.sh LIST_MARKERS README PAGE WINDOWS_README
set -uo pipefail
# shellcheck source=tests/lib.sh
source "$(dirname "$0")/lib.sh"
needs groff groff-base
list_markers=$1 readme=$2 page=$3 windows_readme=$4

"$list_markers" | cut -f 1,2 | sort >"$work/program"
[[ -s $work/program ]] || { fail list_markers "no markers listed"; finish; }

# The rules: the labels of the program's lists, and those of the rules
# that no list states.
labels=$(cut -f 1 "$work/program" | sort -u | paste -sd '|')
rules="$labels|What is rewritten|What is not|Long lines|Quoted source|Its own lines|Colour"

# paragraphs DOCUMENT: the document as the reader has it, a paragraph a
# block: the README's bullets each a paragraph of its own, the page as
# groff sets it.
paragraphs() {
    case $1 in
        readme) sed 's/^- /\n- /' "$readme" ;;
        page) groff -man -Tutf8 -rLL=80n "$page" 2>/dev/null | sed 's/.\x08//g; s/^ *//' ;;
        windows_readme) tr -d '\r' <"$windows_readme" ;;
    esac
}
# The start of a labelled paragraph in each, and what a marker stands in.
# shellcheck disable=SC2016 # the backticks are Markdown's
declare -A start=([readme]='- \*\*' [page]='' [windows_readme]='') span=([readme]='`([^`]+)`' [page]='“([^”]+)”'
    [windows_readme]='"([^"]+)"')
declare -A name=([readme]=README.md [page]="the manual page" [windows_readme]="the zip's README.txt")

# labelled DOCUMENT: a line "rule<TAB>LABEL" for each paragraph of the
# document that begins with a rule's label, and "marker<TAB>LABEL<TAB>MARKER"
# for each marker that it names.
labelled() {
    paragraphs "$1" | perl -e '
        my ($rules, $start, $span) = @ARGV;
        local $/ = ""; # a paragraph at a time
        while (my $paragraph = <STDIN>) {
            $paragraph =~ s/\n\s*/ /g;
            next unless $paragraph =~ /^$start($rules):/;
            my $label = $1;
            print "rule\t$label\n";
            print "marker\t$label\t$1\n" while $paragraph =~ /$span/g;
        }' "$rules" "${start[$1]}" "${span[$1]}"
}

for document in readme page windows_readme; do
    ok=1
    labelled "$document" >"$work/$document.all"
    while IFS= read -r rule; do
        count=$(awk -F '\t' -v rule="$rule" '$1 == "rule" && $2 == rule' "$work/$document.all" | wc -l)
        if ((count != 1)); then
            fail "$document" "${name[$document]} states the rule \"$rule\" $count times, not once"
            ok=0
        fi
    done < <(tr '|' '\n' <<<"$rules")
    # The markers of the program's lists' paragraphs.
    awk -F '\t' -v labels="|$labels|" '$1 == "marker" && index(labels, "|" $2 "|") { print $2 "\t" $3 }' \
        "$work/$document.all" | sort >"$work/$document"
    while IFS=$'\t' read -r label marker; do
        fail "$document" "the program's list for \"$label\" has \"$marker\", which ${name[$document]} does not name there"
        ok=0
    done < <(comm -23 "$work/program" "$work/$document")
    while IFS=$'\t' read -r label marker; do
        fail "$document" "${name[$document]} names \"$marker\" under \"$label\", which is not in the program's list"
        ok=0
    done < <(comm -13 "$work/program" "$work/$document")
    [[ $ok == 0 ]] || pass "$document states each rule once and names the program's markers ($(wc -l <"$work/$document"))"
done
finish
