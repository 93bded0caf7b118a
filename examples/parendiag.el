;;; parendiag.el --- M-x compile reads parendiag's output  -*- lexical-binding: t -*-

;; Installed, it is on the load path: (require 'parendiag) in an init
;; file.  From a source tree,
;; (load "/path/to/parendiag/examples/parendiag.el").
;;
;; Each converted line, FILE(LINE): REST, is read with its column when
;; the compiler printed one (REST then starts with it) and with the
;; filter's kind: the message's first word, in any letter case, names an
;; error ("error:", "fatal error:"), a warning ("warning,", "(style)",
;; "warning 85:") or a note ("info:"); else one that holds "warning:" in
;; any letter case is a warning, else the notes, the template context and
;; Autotools' context are info; any other is an error.  A file name starts
;; with no blank, so a quoted source line is not read as one.

;;; Code:

(require 'compile)
(require 'ansi-color)

(defun parendiag--any-case (text)
  "A regexp that matches TEXT in any letter case."
  (mapconcat (lambda (c)
               (if (= (upcase c) (downcase c))
                   (regexp-quote (string c))
                 (format "[%c%c]" (upcase c) (downcase c))))
             text ""))

(add-to-list 'compilation-error-regexp-alist-alist
             `(parendiag
               ,(rx bol (group-n 1 (not (any " \t\n")) (*? nonl))
                    "(" (group-n 2 (+ digit)) "): "
                    (? (group-n 3 (+ digit)) ":") (* " ")
                    (? (or (regexp (parendiag--any-case "error:"))
                           (regexp (parendiag--any-case "fatal error:"))
                           (group-n 4 (or (regexp (parendiag--any-case "warning,"))
                                          (regexp (parendiag--any-case "(style)"))
                                          (: (regexp (parendiag--any-case "warning"))
                                             (any " \t") (+ digit) ":")))
                           (group-n 5 (regexp (parendiag--any-case "info:")))
                           (group-n 4 (*? nonl) (regexp (parendiag--any-case "warning:")))
                           (group-n 5 (or "note:" "remark:" "optimized:" "missed:"
                                          "required from " "required by "
                                          "recursively required " "[ skipping "
                                          "installing '"
                                          (: (*? nonl) " is expanded from..." eol)
                                          (: "the top level" eol))))))
               1 2 3 (4 . 5)))
;; First in the list: the built-in patterns would take "a.c(6): 19:" for
;; line 19 of the file "a.c(6)".
(add-to-list 'compilation-error-regexp-alist 'parendiag)
;; With forced colour (-fdiagnostics-color=always), the buffer shows the
;; compiler's colours, and each line is read as it is without them.  The
;; colours are taken out of the output before it goes in: M-x compile
;; parses and counts each piece before `compilation-filter-hook' runs, so
;; a filter there has every line counted twice, with its escapes and
;; again once they are gone.
(defun parendiag--apply-colours (filter process output)
  "Run FILTER on PROCESS's OUTPUT with its colours as text properties."
  (let ((buffer (process-buffer process)))
    (funcall filter process
             (if (buffer-live-p buffer)
                 (with-current-buffer buffer
                   (pcase (bound-and-true-p ansi-color-for-compilation-mode)
                     ('nil output)
                     ('filter (ansi-color-filter-apply output))
                     (_ (ansi-color-apply output))))
               output))))
(defun parendiag--colours-first (process)
  "Apply the colours of PROCESS's output before a compilation reads it."
  (when (eq major-mode 'compilation-mode)
    (add-function :around (process-filter process) #'parendiag--apply-colours)))
(add-hook 'compilation-start-hook #'parendiag--colours-first)

(provide 'parendiag)

;;; parendiag.el ends here
