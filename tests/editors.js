// node editors.js [--workspace DIR] TASKS LOG...: runs the problem matchers
// of the first task in TASKS (a tasks.json) over each log as VS Code runs
// them, and prints a line for each problem found: LOG:LINE (its first
// line), then the file, line, column (- for none), severity and message,
// tab-separated. "$msCompile" stands for VS Code's own matcher of that
// name. With --workspace, the file is the path that VS Code opens, its
// fileLocation's ${workspaceFolder} being DIR; without, as the log names it.
// node editors.js --command TASKS [PLATFORM]: prints the first task's
// folder (its options.cwd, - for none), command and arguments, each ended
// by a NUL; with PLATFORM (windows, osx or linux), as VS Code runs them
// there: the platform's own properties in place of the task's.
//
// VS Code runs a task in a terminal and matches the lines as the terminal
// shows them: without their escape sequences, which it has applied, and
// without the blanks at their end.
'use strict';
const fs = require('fs');
const path = require('path');

const builtin = {
    $msCompile: {
        fileLocation: ['absolute'],
        pattern: {
            regexp: '^(?:\\s*\\d+>)?(\\S.*)\\((\\d+|\\d+,\\d+|\\d+,\\d+,\\d+,\\d+)\\)\\s*:\\s+((?:fatal +)?error|warning|info)\\s+(\\w+\\d+)\\s*:\\s*(.*)$',
            file: 1, location: 2, severity: 3, code: 4, message: 5,
        },
    },
};

// VS Code's reading of a severity: a name, or E, W, I, hint or note.
function severity(value) {
    const name = (value || '').toLowerCase();
    if (name === 'error' || value === 'E') return 'error';
    if (name === 'warning' || name === 'warn' || value === 'W') return 'warning';
    if (name === 'info' || value === 'I' || name === 'hint' || name === 'note') return 'info';
    return undefined;
}

// A pattern alone takes VS Code's defaults for the groups it leaves out:
// file 1, message 0, and without a location group, line 2 and column 3.
// The patterns of a list take none.
function patterns(matcher) {
    if (Array.isArray(matcher.pattern)) {
        if (matcher.pattern.some((p) => p.loop)) throw new Error('a loop, which this runner does not run');
        return matcher.pattern.map((p) => ({ ...p, regexp: new RegExp(p.regexp) }));
    }
    const p = matcher.pattern;
    const defaults = p.location === undefined ? { file: 1, line: 2, column: 3, message: 0 } : { file: 1, message: 0 };
    return [{ ...defaults, ...p, regexp: new RegExp(p.regexp) }];
}

// The problem of a matcher whose patterns each match a line of `lines`
// from `start`, or undefined: each property from the first pattern that
// has its group, trimmed; messages joined by line feeds.
function problem(matcher, lines, start) {
    const data = {};
    for (let i = 0; i < matcher.patterns.length; i++) {
        const p = matcher.patterns[i];
        const match = p.regexp.exec(lines[start + i]);
        if (!match) return undefined;
        for (const key of ['file', 'message', 'location', 'line', 'column', 'severity']) {
            if (p[key] === undefined || match[p[key]] === undefined) continue;
            const value = ['line', 'column'].includes(key) ? match[p[key]] : match[p[key]].trim();
            if (data[key] === undefined) data[key] = value;
            else if (key === 'message') data.message += '\n' + value;
        }
    }
    const where = data.location !== undefined ? data.location.split(',') : [data.line, data.column];
    if (!data.file || !data.message || !where[0]) return undefined;
    const kind = severity(data.severity) || severity(matcher.severity) || 'error';
    return [data.file, Number(where[0]), where[1] ? Number(where[1]) : '-', kind, data.message];
}

// The path that VS Code opens for a file the log names.
function resource(matcher, file, workspace) {
    const [kind, prefix] = [].concat(matcher.fileLocation || ['relative', '${workspaceFolder}']);
    const folder = (prefix || '${workspaceFolder}').replace('${workspaceFolder}', workspace);
    const absolute = path.posix.normalize(file.replace(/\\/g, '/').replace(/^(?!\/)/, '/'));
    if (kind === 'absolute') return absolute;
    const relative = path.posix.normalize(path.posix.join(folder, file));
    if (kind === 'relative') return relative;
    if (kind === 'autoDetect') return fs.existsSync(relative) ? relative : absolute;
    throw new Error(`a fileLocation this runner does not know: ${kind}`);
}

// The lines of a log as the terminal shows them.
function shown(log) {
    return fs.readFileSync(log, 'utf8').split('\n').map((line) =>
        line.replace(/\x1b\[[\x30-\x3f]*[\x20-\x2f]*[\x40-\x7e]/g, '')
            .replace(/\x1b\].*?(?:\x07|\x1b\\)/g, '')
            .replace(/\s+$/, ''));
}

// tasks.json may hold comments, on lines of their own here.
function firstTask(file) {
    return JSON.parse(fs.readFileSync(file, 'utf8').replace(/^\s*\/\/.*$/gm, '')).tasks[0];
}

const args = process.argv.slice(2);
if (args[0] === '--command') {
    const task = firstTask(args[1]);
    Object.assign(task, task[args[2]]);
    const words = [(task.options && task.options.cwd) || '-', task.command, ...(task.args || [])];
    process.stdout.write(words.map((word) => word + '\0').join(''));
    process.exit(0);
}
let workspace;
if (args[0] === '--workspace') [, workspace] = args.splice(0, 2);
const [tasksFile, ...logs] = args;
const matchers = [].concat(firstTask(tasksFile).problemMatcher).map((m) => {
    const matcher = typeof m === 'string' ? builtin[m] : m;
    if (!matcher) throw new Error(`a matcher this runner does not know: ${m}`);
    return { ...matcher, patterns: patterns(matcher) };
});
const longest = Math.max(...matchers.map((m) => m.patterns.length));
const out = [];
// As VS Code's collector: the last lines, as many as the longest matcher
// takes; at each line, the matchers tried on the lines that end with it,
// the most lines first, a matcher's own order among the same count; a
// problem found empties the lines held.
for (const log of logs) {
    let held = [];
    shown(log).forEach((line, n) => {
        held = [...held, line].slice(-longest);
        for (let start = 0; start < held.length; start++) {
            const found = matchers.filter((m) => m.patterns.length === held.length - start)
                .map((m) => [m, problem(m, held, start)]).find(([, p]) => p);
            if (found) {
                const [matcher, [file, ...rest]] = found;
                const where = workspace === undefined ? file : resource(matcher, file, workspace);
                out.push([`${log}:${n + 1 - (held.length - start - 1)}`, where, ...rest].join('\t'));
                held = [];
                break;
            }
        }
    });
}
process.stdout.write(out.map((line) => line + '\n').join(''));
