;;; editors.el --- what M-x compile reads in each log  -*- lexical-binding: t -*-

;; emacs --batch -Q [-l SETUP] -l editors.el [--whole] [--counts] LOG...:
;; each log as the output of M-x compile, its parse run to the end;
;; prints a line for each message found: LOG:LINE, then the file, line,
;; column (- for none) and kind (error, warning or info) it took,
;; tab-separated.  With --counts, a line for each log instead: LOG, then
;; the errors, warnings and infos that the mode line counts,
;; tab-separated.
;;
;; The output reaches the compilation through its process filter, as a
;; build's does: in pieces that end in the middle of each line and at its
;; end, so that each line has been parsed before the next is whole; with
;; --whole, in one piece.

;;; Code:

(require 'compile)

(defun editors-pieces (text whole)
  "TEXT cut in the middle of each line and at its end, or whole if WHOLE."
  (if whole
      (list text)
    (let ((pieces nil) (start 0))
      (while (< start (length text))
        (let* ((end (1+ (or (string-search "\n" text start) (1- (length text)))))
               (middle (+ start (/ (- end start) 2))))
          (when (< start middle)
            (push (substring text start middle) pieces))
          (push (substring text middle end) pieces)
          (setq start end)))
      (nreverse pieces))))

(defun editors-compile (log whole)
  "LOG's text as the output of M-x compile, through the process filter of
a compilation that prints nothing itself, in pieces unless WHOLE; the
compilation buffer, parsed to its end, and the line of the buffer that
the log's first line is."
  (let* ((buffer (compilation-start "cat >/dev/null"))
         (process (get-buffer-process buffer))
         (first (with-current-buffer buffer (line-number-at-pos (point-max))))
         (text (with-temp-buffer
                 (insert-file-contents log)
                 (buffer-string)))
         (inhibit-message t))
    (dolist (piece (editors-pieces text whole))
      (funcall (process-filter process) process piece))
    (process-send-eof process)
    (while (get-buffer-process buffer)
      (accept-process-output process 0.05))
    (with-current-buffer buffer
      (compilation--ensure-parse (point-max)))
    (cons buffer first)))

(defun editors-print-messages (log buffer first)
  "A line for each message of BUFFER that stands on a line of LOG, whose
first line is BUFFER's line FIRST."
  (with-current-buffer buffer
    (goto-char (point-min))
    (forward-line (1- first))
    (let ((lines (with-temp-buffer
                   (insert-file-contents log)
                   (count-lines (point-min) (point-max)))))
      (while (and (not (eobp)) (< (- (line-number-at-pos) first) lines))
        ;; A pattern may mark only a part of its line.
        (let ((pos (line-beginning-position))
              (end (line-end-position)))
          (while (< pos end)
            (let ((message (get-text-property pos 'compilation-message)))
              (when message
                (let ((loc (compilation--message->loc message)))
                  (princ (format "%s:%d\t%s\t%s\t%s\t%s\n" log
                                 (1+ (- (line-number-at-pos) first))
                                 (caar (compilation--loc->file-struct loc))
                                 (compilation--loc->line loc)
                                 (or (compilation--loc->col loc) "-")
                                 (aref ["info" "warning" "error"]
                                       (compilation--message->type message)))))))
            (setq pos (next-single-property-change pos 'compilation-message nil end))))
        (forward-line 1)))))

(let* ((whole (when (equal (car command-line-args-left) "--whole")
                (pop command-line-args-left)))
       (counts (when (equal (car command-line-args-left) "--counts")
                 (pop command-line-args-left))))
  (dolist (log command-line-args-left)
    (let ((compiled (editors-compile log whole)))
      (if counts
          (with-current-buffer (car compiled)
            (princ (format "%s\t%d\t%d\t%d\n" log compilation-num-errors-found
                           compilation-num-warnings-found compilation-num-infos-found)))
        (editors-print-messages log (car compiled) (cdr compiled))))))
(setq command-line-args-left nil)

;;; editors.el ends here
