" Vim compiler file
" Compiler: parendiag, a filter that rewrites file:line: diagnostics as
" file(line):
"
" :compiler parendiag sets the quickfix list (:make, :cfile) to read the
" filter's output, in the current buffer only, as Vim's own compiler files
" do; :compiler gcc sets it back to plain compiler output. Where 'makeprg'
" is still Vim's own "make", :make runs make through the filter.
"
" Each line that the filter converted, FILE(LINE): REST, is read with its
" column when the compiler printed one (REST then starts with it) and with
" the filter's kind: the message's first word, in any letter case, names
" an error ("error:", "fatal error:"), a warning ("warning,", "(style)",
" "warning 85:") or a note ("info:"); else one that holds "warning:" is a
" warning, else a note is a note and the template context and Autotools'
" context are info; any other converted line is an error. The filter's
" lines are those whose "): " is followed by a blank, a colon, a column
" (digits and a colon), a colour or the line's end; any other FILE(LINE):
" line (MSVC's "b.c(3): warning C4996: x") is read as Vim reads it without
" this file.
"
" gfortran prints a location alone ("w.f90(7): 6:" once converted), the
" quoted source, then the line that tells its kind: "Warning:", "Error:"
" or "Fatal Error:". The three are one entry of that kind.

if exists('current_compiler')
  finish
endif
let current_compiler = 'parendiag'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

" A colour's escape sequences, which forced colour puts around the column
" and the markers.
let s:colour = '%\%%(%\e[%[0-9;]%#%[mK]%\)%#'
" gfortran's location and what follows it, up to its kind: an empty line,
" the quoted source behind its gutter, and "......" between two quoted
" places. They come first: they apply only once a location has begun, and
" the quoted lines must not be taken for lines of their own.
let s:formats = ['%-C', '%-C%\s%.%#', '%-C......']
for [s:type, s:marker] in [['w', 'Warning:'], ['e', 'Error:'], ['e', 'Fatal Error:']]
  let s:at = stridx(s:marker, toupper(s:type))
  let s:kind = strpart(s:marker, 0, s:at) . '%t' . strpart(s:marker, s:at + 1)
  call add(s:formats, '%Z%\C' . s:colour . s:kind . s:colour . '%\s%#%m')
endfor
let s:place = '%\%%(%f(%l): %\)%\@>' . s:colour
let s:places = [s:place . '%v:' . s:colour, s:place . '%\%%(%\s%\|:%\|%$%\)%\@=']
let s:formats += ['%A' . s:places[0] . '%\s%#', '%A' . s:places[1] . '%\s%#']
" No diagnostics, whatever they hold: gcc's quoted source lines (a gutter:
" blanks, a line number or +++, then " |"), any other line that starts with
" a blank and holds "(LINE):", and make's own error line.
let s:formats += ['%-G %*[ 0-9+]|%.%#', '%-G %.%#(%*[0-9]):%.%#', '%-G%*[^ :]: *** %.%#']
" A message that begins with the kind Vim names itself is read without it,
" as Vim's gcc file reads "error: x": :clist shows "warning: x", not
" "warning: warning: x". The other markers stay in the message (\@= only
" looks ahead), which is typed by the format. The first format that matches
" a line reads it: the first word's kinds, in any letter case (c), come
" first, then "warning:" anywhere, then the notes as written (C).
let s:kinds = [['e', 'error:', 'c'], ['E', 'fatal error:', 'c'], ['W', 'warning\,', 'c']]
let s:kinds += [['W', '(style)', 'c'], ['W', 'warning%[ %\t]%\d%\+:', 'c'], ['N', 'info:', 'c']]
let s:kinds += [['w', 'warning:', 'c'], ['W', '%.%#warning:', 'c']]
let s:kinds += [['n', 'note:', 'C'], ['N', 'remark:', 'C'], ['N', 'optimized:', 'C'], ['N', 'missed:', 'C']]
let s:kinds += [['I', 'required from ', 'C'], ['I', 'required by ', 'C']]
let s:kinds += [['I', 'recursively required ', 'C'], ['I', '[ skipping ', 'C'], ['I', "installing '", 'C']]
let s:kinds += [['I', '%.%# is expanded from...%$', 'C'], ['I', 'the top level%$', 'C'], ['E', '', 'C']]
" The line splits at its first "(LINE): " (\@> keeps it there, whatever
" the message names). %v: GCC counts a tab to the next multiple of 8.
for [s:type, s:marker, s:letters] in s:kinds
  let s:case = '%\' . s:letters
  if s:type =~# '\l'
    let s:kind = '%\%%(' . s:marker . '%\)%\@=%t' . s:marker[1:] . s:colour . '%\s%#'
  else
    let s:kind = '%\%%(' . s:marker . '%\)%\@='
  endif
  for s:place in s:places
    let s:format = s:place . '%\s%#' . s:colour . s:kind . '%m'
    call add(s:formats, (s:type =~# '\l' ? s:case : '%' . s:type . s:case) . s:format)
  endfor
endfor
" Any other FILE(LINE): line, as Vim's own 'errorformat' reads it; and
" make's folders, as Vim's gcc file reads them, for a file named from
" another folder.
let s:formats += ['%f(%l):%m']
let s:formats += ["%D%*\\a[%*\\d]: Entering directory %*[`']%f'", "%X%*\\a[%*\\d]: Leaving directory %*[`']%f'"]
let s:formats += ["%D%*\\a: Entering directory %*[`']%f'", "%X%*\\a: Leaving directory %*[`']%f'"]
execute 'CompilerSet errorformat=' . escape(join(s:formats, ','), ' \|"')
" The build through the filter, for a Makefile that does not run each step
" through parendiag-launch; over one that does, the filter changes nothing.
" The "|" is escaped for :make, which reads it as a command line.
if &makeprg ==# 'make'
  execute 'CompilerSet makeprg=' . escape('make $* 2>&1 \| parendiag', ' \|"')
endif

let &cpo = s:cpo_save
unlet s:cpo_save s:formats s:colour s:places s:kinds s:type s:marker s:letters s:at s:case s:kind s:place s:format
