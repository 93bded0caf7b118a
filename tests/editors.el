;;; editors.el --- what M-x compile reads in each log  -*- lexical-binding: t -*-

;; emacs --batch -Q [-l SETUP] -l editors.el LOG...: each log in a
;; compilation buffer, parsed as M-x compile parses its output; prints a
;; line for each message found: LOG:LINE, then the file, line, column (-
;; for none) and kind (error, warning or info) it took, tab-separated.

;;; Code:

(require 'compile)

(dolist (log command-line-args-left)
  (with-temp-buffer
    (insert-file-contents log)
    (compilation-mode)
    ;; As the output of M-x compile arrives: a set-up file's filters run.
    (let ((compilation-filter-start (point-min)))
      (goto-char (point-max))
      (run-hooks 'compilation-filter-hook))
    (compilation--ensure-parse (point-max))
    (goto-char (point-min))
    (while (not (eobp))
      ;; A pattern may mark only a part of its line.
      (let ((pos (line-beginning-position))
            (end (line-end-position)))
        (while (< pos end)
          (let ((message (get-text-property pos 'compilation-message)))
            (when message
              (let ((loc (compilation--message->loc message)))
                (princ (format "%s:%d\t%s\t%s\t%s\t%s\n" log (line-number-at-pos)
                               (caar (compilation--loc->file-struct loc))
                               (compilation--loc->line loc)
                               (or (compilation--loc->col loc) "-")
                               (aref ["info" "warning" "error"]
                                     (compilation--message->type message)))))))
          (setq pos (next-single-property-change pos 'compilation-message nil end))))
      (forward-line 1))))
(setq command-line-args-left nil)

;;; editors.el ends here
