;;; editors_jump.el --- where M-x compile's jumps land  -*- lexical-binding: t -*-

;; emacs --batch -Q [SETUP...] -l editors_jump.el LOG...: visits each
;; message of each log as RET in its compilation buffer does, and prints
;; LOG:LINE, a tab and the text from where point landed to the end of its
;; line.

;;; Code:

(require 'compile)

(dolist (log command-line-args-left)
  (let ((buffer (find-file-noselect log))
        (pos 1))
    (with-current-buffer buffer
      (compilation-mode)
      (compilation--ensure-parse (point-max)))
    (while (setq pos (with-current-buffer buffer
                       (text-property-not-all pos (point-max) 'compilation-message nil)))
      (set-buffer buffer)
      (goto-char pos)
      (let ((line (line-number-at-pos)))
        (compile-goto-error)
        (princ (format "%s:%d\t%s\n" log line (buffer-substring (point) (line-end-position)))))
      (setq pos (with-current-buffer buffer
                  (or (next-single-property-change pos 'compilation-message) (point-max)))))))
(setq command-line-args-left nil)

;;; editors_jump.el ends here
