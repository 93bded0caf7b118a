" vim -es -u NONE -i NONE [--cmd 'set rtp^=DIR'] [-c 'compiler NAME'...]
"     -S editors_clist.vim LOG: prints what :clist shows of the entries that
" :cgetfile reads from LOG in the current buffer, then "new buffer:" and
" what it shows of them in a new buffer.
function s:Read(log) abort
  execute 'cgetfile ' . fnameescape(a:log)
  " With no valid entry, :clist would show every line.
  return empty(filter(getqflist(), 'v:val.valid')) ? [] : split(execute('clist'), "\n")
endfunction
let s:out = s:Read(argv(0))
new
let s:out += ['new buffer:'] + s:Read(argv(0))
call writefile(s:out, '/dev/stdout', 'a')
qall!
