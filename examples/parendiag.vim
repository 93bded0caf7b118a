" parendiag.vim: Vim's quickfix list (:make, :cfile) reads parendiag's
" output. Source it from a vimrc, or copy it into one.
"
" Each converted line, FILE(LINE): REST, is read with its column when the
" compiler printed one (REST then starts with it) and with the filter's
" kind: a message that begins with "error:" or "fatal error:" is an error,
" else one that holds "warning:" is a warning, else a note is a note and the
" template context is info; any other converted line is an error.
let s:kinds = [['E', 'error:'], ['E', 'fatal error:'], ['W', '%.%#warning:']]
let s:kinds += [['N', 'note:'], ['N', 'remark:'], ['N', 'optimized:'], ['N', 'missed:']]
let s:kinds += [['I', 'required from '], ['I', 'required by ']]
let s:kinds += [['I', 'recursively required '], ['I', '[ skipping '], ['E', '']]
" No diagnostics, whatever they hold: gcc's quoted source lines (a gutter:
" blanks, a line number or +++, then " |"), any other line that starts with
" a blank and holds "(LINE):", and make's own error line.
let s:formats = ['%-G %*[ 0-9+]|%.%#', '%-G %.%#(%*[0-9]):%.%#', '%-G%*[^ :]: *** %.%#']
" The line splits at its first "(LINE):" (\@> keeps it there, whatever the
" message names); the markers are lowercase (\C), and stay in the message
" (\@= only looks ahead). %v: GCC counts a tab to the next multiple of 8.
for [s:type, s:marker] in s:kinds
  for s:place in ['%\%%(%f(%l): %\)%\@>%v:', '%\%%(%f(%l):%\)%\@>']
    call add(s:formats, '%' . s:type . '%\C' . s:place . '%\s%#%\%%(' . s:marker . '%\)%\@=%m')
  endfor
endfor
" Nor is a line of the colon form that the filter left as it was.
call add(s:formats, '%-G%f:%l:%m')
let s:formats = join(s:formats, ',')
if stridx(&errorformat, s:formats) < 0
  let &errorformat = s:formats . ',' . &errorformat
endif
unlet s:kinds s:formats s:type s:marker s:place
