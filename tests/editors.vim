" vim -es -u NONE [-c 'compiler NAME'] -S editors.vim LOG...: prints a line
" for each quickfix entry that Vim takes for a diagnostic, with the
" errorformat of the current buffer: LOG:LINE, then the file,
" line, column (- for none) and kind (error, warning, info, or - for none)
" it took, tab-separated. Each line is read alone, to know where an entry
" came from; the whole log, read as :cfile reads it, must give the same.
let s:kinds = {'e': 'error', 'w': 'warning', 'n': 'info', 'i': 'info', '': '-'}
let s:out = []
for s:log in argv()
  let s:lines = readfile(s:log)
  let s:alone = []
  for s:n in range(len(s:lines))
    for s:entry in getqflist({'lines': [s:lines[s:n]], 'efm': &errorformat, 'items': 1}).items
      if s:entry.valid
        let s:where = [bufname(s:entry.bufnr), s:entry.lnum, s:entry.col ? s:entry.col : '-']
        call add(s:alone, s:where + [tolower(s:entry.type)])
        call add(s:out, join([s:log . ':' . (s:n + 1)] + s:where + [s:kinds[tolower(s:entry.type)]], "\t"))
      endif
    endfor
  endfor
  execute 'cgetfile ' . fnameescape(s:log)
  let s:whole = []
  for s:entry in getqflist()
    if s:entry.valid
      call add(s:whole, [bufname(s:entry.bufnr), s:entry.lnum, s:entry.col ? s:entry.col : '-', tolower(s:entry.type)])
    endif
  endfor
  if s:whole != s:alone
    call add(s:out, s:log . ":0\tread whole, the log gives other entries")
  endif
endfor
call writefile(s:out, '/dev/stdout', 'a')
qall!
