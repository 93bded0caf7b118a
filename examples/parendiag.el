;;; parendiag.el --- M-x compile reads parendiag's output  -*- lexical-binding: t -*-

;; Installed, it is on the load path: (require 'parendiag) in an init
;; file.  From a source tree,
;; (load "/path/to/parendiag/examples/parendiag.el").
;;
;; Each line that the filter converted, FILE(LINE): REST, is read with its
;; column when the compiler printed one (REST then starts with it) and
;; with the filter's kind: the message's first word, in any letter case,
;; names an error ("error:", "fatal error:"), a warning ("warning,",
;; "(style)", "warning 85:") or a note ("info:"); else one that holds
;; "warning:" in any letter case is a warning, else the notes, the
;; template context and Autotools' context are info; any other is an
;; error.  A file name starts with no blank, so a quoted source line is
;; not read as one.
;;
;; The filter's lines are those whose "): " is followed by a blank, a
;; colon, a column (digits and a colon) or the line's end.  After "): "
;; other tools' own form has a letter ("b.c(3): warning C4996: x" of
;; MSVC, Intel Fortran's "a.f90(7): remark #8577: x"): those lines are left
;; to Emacs' own patterns, which read them as without this file.
;;
;; gfortran prints a location alone ("w.f90(7): 6:" once converted), the
;; quoted source, then the line that tells its kind: "Warning:", "Error:"
;; or "Fatal Error:".  The three are one message of that kind.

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

;; The forms that the patterns are made of.  A place is the beginning of
;; a converted line: its file (group 1) and its line (group 2).  A kind
;; is what a message begins with: an error, a warning (group 4) or a note
;; (group 5), the first that matches.  Between a gfortran location and the
;; line of its kind stand an empty line, the quoted source behind its
;; gutter, and "......" between two quoted places.
(rx-let ((place (: bol (group-n 1 (not (any " \t\n")) (*? nonl))
                   "(" (group-n 2 (+ digit)) "): "))
         (kind (or (regexp (parendiag--any-case "error:"))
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
                                  (: "the top level" eol)))))
         (location (: place (? (group-n 3 (+ digit)) ":") (* (any " \t"))))
         (quoted (* (? (or (: (any " \t") (* nonl)) "......")) "\n")))
  (add-to-list 'compilation-error-regexp-alist-alist
               `(parendiag
                 ,(rx place (or (: (group-n 3 (+ digit)) ":" (* " ") (? kind))
                                (: (any " \t") (* (any " \t")) (? kind))
                                ":" eol))
                 1 2 3 (4 . 5)))
  (add-to-list 'compilation-error-regexp-alist-alist
               `(parendiag-gfortran
                 ,(rx (group-n 6 location) "\n" quoted
                      (or (: (? "Fatal ") "Error:") (group-n 4 "Warning:")))
                 1 2 3 (4) 6))
  (defconst parendiag--location (rx location "\n")
    "A gfortran location as the filter writes it, with its line feed.")
  (defconst parendiag--still-quoted (rx quoted (* nonl) eos)
    "What may follow a location up to the end of the output received so
far, while its kind line is still to come."))
;; First in the list: the built-in patterns would take "a.c(6): 19:" for
;; line 19 of the file "a.c(6)".  gfortran's comes before the one-line
;; pattern, which would take its location alone for an error.
(add-to-list 'compilation-error-regexp-alist 'parendiag)
(add-to-list 'compilation-error-regexp-alist 'parendiag-gfortran)

(defvar-local parendiag--held ""
  "Output held back from a compilation: a gfortran location whose kind
line has not come yet, and what followed it.")

(defvar parendiag--releasing nil
  "Non-nil while the held output is handed on at the end of a compilation.")

(defun parendiag--waiting-from (text)
  "Where in TEXT a gfortran location begins that still waits for its kind
line, or nil.  TEXT begins at the beginning of a line."
  (let ((start 0) found)
    (while (and (not found) (string-match parendiag--location text start))
      (let ((location (match-beginning 0)))
        (setq start (match-end 0))
        (when (eq (string-match parendiag--still-quoted text start) start)
          (setq found location))))
    found))

(defun parendiag--coloured (output)
  "OUTPUT with its colours as text properties, as the compilation shows them."
  (pcase (bound-and-true-p ansi-color-for-compilation-mode)
    ('nil output)
    ('filter (ansi-color-filter-apply output))
    (_ (ansi-color-apply output))))

;; With forced colour (-fdiagnostics-color=always), the buffer shows the
;; compiler's colours, and each line is read as it is without them.  The
;; colours are taken out of the output before it goes in: M-x compile
;; parses and counts each piece before `compilation-filter-hook' runs, so
;; a filter there has every line counted twice, with its escapes and
;; again once they are gone.
;;
;; For the same reason a gfortran location is held back until its kind
;; line comes: parsed alone, it would be counted as an error of its own,
;; and the message it begins would not be seen.
(defun parendiag--read-output (filter process output)
  "Run FILTER on PROCESS's OUTPUT with its colours as text properties,
holding back a gfortran diagnostic until it is whole."
  (let ((buffer (process-buffer process)))
    (if (or parendiag--releasing (not (buffer-live-p buffer)))
        (funcall filter process output)
      (let* ((text (with-current-buffer buffer
                     (concat parendiag--held (parendiag--coloured output))))
             ;; The beginning of the line that the output goes on with is
             ;; in the buffer already.
             (line (with-current-buffer buffer
                     (let ((mark (process-mark process)))
                       (buffer-substring-no-properties
                        (save-excursion (goto-char mark) (line-beginning-position))
                        mark))))
             (from (parendiag--waiting-from (concat line text)))
             (cut (if from (max 0 (- from (length line))) (length text))))
        (with-current-buffer buffer
          (setq parendiag--held (substring text cut)))
        (funcall filter process (substring text 0 cut))))))

(defun parendiag--release (process _event)
  "Hand on what was held back of PROCESS's output, before its end is told."
  (let ((buffer (process-buffer process)))
    (when (buffer-live-p buffer)
      (let ((held (buffer-local-value 'parendiag--held buffer)))
        (unless (equal held "")
          (with-current-buffer buffer (setq parendiag--held ""))
          (let ((parendiag--releasing t))
            (funcall (process-filter process) process held)))))))

(defun parendiag--read-first (process)
  "Read PROCESS's output as `parendiag--read-output' does, before a
compilation parses it."
  (when (eq major-mode 'compilation-mode)
    (add-function :around (process-filter process) #'parendiag--read-output)
    (add-function :before (process-sentinel process) #'parendiag--release)))
(add-hook 'compilation-start-hook #'parendiag--read-first)

(provide 'parendiag)

;;; parendiag.el ends here
