" vim -es -u NONE [-c 'compiler NAME'] -S editors.vim LOG...: prints a line
" for each quickfix entry that Vim takes for a diagnostic, with the
" errorformat of the current buffer: LOG:LINE, then the file, line, column
" (- for none), kind (error, warning, info, or - for none) and message it
" took, tab-separated. The log is read whole, as :cfile reads it; an entry
" comes from the next line that gives an entry at the same place when it
" is read alone.
let s:kinds = {'e': 'error', 'w': 'warning', 'n': 'info', 'i': 'info', '': '-'}

" The valid entries of LINES.
function s:Entries(lines) abort
  return filter(getqflist({'lines': a:lines, 'efm': &errorformat, 'items': 1}).items, 'v:val.valid')
endfunction

" Where an entry points.
function s:Place(entry) abort
  return [bufname(a:entry.bufnr), a:entry.lnum]
endfunction

let s:out = []
for s:log in argv()
  let s:lines = readfile(s:log)
  let s:entries = s:Entries(s:lines)
  let s:found = 0
  for s:n in range(len(s:lines))
    if s:found < len(s:entries) && map(s:Entries([s:lines[s:n]]), 's:Place(v:val)') == [s:Place(s:entries[s:found])]
      let s:entry = s:entries[s:found]
      let s:where = [bufname(s:entry.bufnr), s:entry.lnum, s:entry.col ? s:entry.col : '-']
      let s:text = substitute(s:entry.text, '^\_s*', '', '')
      call add(s:out, join([s:log . ':' . (s:n + 1)] + s:where + [s:kinds[tolower(s:entry.type)], s:text], "\t"))
      let s:found += 1
    endif
  endfor
  if s:found < len(s:entries)
    call add(s:out, s:log . ":0\t" . (len(s:entries) - s:found) . ' entries of no line')
  endif
endfor
call writefile(s:out, '/dev/stdout', 'a')
qall!
