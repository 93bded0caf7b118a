;;; parendiag.el --- M-x compile reads parendiag's output  -*- lexical-binding: t -*-

;; Installed, it is on the load path: (require 'parendiag) in an init
;; file.  From a source tree,
;; (load "/path/to/parendiag/examples/parendiag.el").
;;
;; Each converted line, FILE(LINE): REST, is read with its column when
;; the compiler printed one (REST then starts with it) and with the
;; filter's kind: a message that begins with "error:" or "fatal error:" is
;; an error, else one that holds "warning:" in any letter case is a
;; warning, else the notes and the template context are info; any other
;; is an error.  A file name starts with no blank, so a quoted source line
;; is not read as one.

;;; Code:

(require 'compile)
(require 'ansi-color)

(add-to-list 'compilation-error-regexp-alist-alist
             `(parendiag
               ,(rx bol (group-n 1 (not (any " \t\n")) (*? nonl))
                    "(" (group-n 2 (+ digit)) "): "
                    (? (group-n 3 (+ digit)) ":") (* " ")
                    (? (or (: (? "fatal ") "error:")
                           (group-n 4 (*? nonl) (regexp "[Ww][Aa][Rr][Nn][Ii][Nn][Gg]:"))
                           (group-n 5 (or "note:" "remark:" "optimized:" "missed:"
                                          "required from " "required by "
                                          "recursively required " "[ skipping ")))))
               1 2 3 (4 . 5)))
;; First in the list: the built-in patterns would take "a.c(6): 19:" for
;; line 19 of the file "a.c(6)".
(add-to-list 'compilation-error-regexp-alist 'parendiag)
;; With forced colour (-fdiagnostics-color=always), the buffer shows the
;; compiler's colours, and each line is read as it is without them.
(when (fboundp 'ansi-color-compilation-filter)
  (add-hook 'compilation-filter-hook #'ansi-color-compilation-filter))

(provide 'parendiag)

;;; parendiag.el ends here
