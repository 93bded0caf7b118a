// node editors.js TASKS LOG...: runs the problem matchers of the first task
// in TASKS (a tasks.json) over each log as VS Code runs them, a line at a
// time, and prints a line for each problem found: LOG:LINE, then the file,
// line, column (- for none) and severity, tab-separated. "$msCompile"
// stands for VS Code's own matcher of that name.
// node editors.js --command TASKS [PLATFORM]: prints the first task's
// command and arguments, each ended by a NUL; with PLATFORM (windows, osx
// or linux), as VS Code runs them there: the platform's own properties in
// place of the task's.
'use strict';
const fs = require('fs');

const builtin = {
    $msCompile: {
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

// The groups a pattern leaves out default as in VS Code: file 1, message 0,
// and without a location group, line 2 and column 3.
function problem(matcher, line) {
    const p = matcher.pattern;
    const match = new RegExp(p.regexp).exec(line);
    if (!match) return undefined;
    const group = (index, fallback) => match[index === undefined ? fallback : index];
    const file = (group(p.file, 1) || '').trim();
    const message = (group(p.message, 0) || '').trim();
    let where;
    if (p.location !== undefined) {
        where = (match[p.location] || '').split(',');
    } else {
        where = [group(p.line, 2), group(p.column, 3)];
    }
    if (!file || !message || !where[0]) return undefined;
    const kind = severity(p.severity === undefined ? undefined : match[p.severity]) ||
        severity(matcher.severity) || 'error';
    return [file, Number(where[0]), where[1] ? Number(where[1]) : '-', kind];
}

// tasks.json may hold comments, on lines of their own here.
function firstTask(file) {
    return JSON.parse(fs.readFileSync(file, 'utf8').replace(/^\s*\/\/.*$/gm, '')).tasks[0];
}

if (process.argv[2] === '--command') {
    const task = firstTask(process.argv[3]);
    Object.assign(task, task[process.argv[4]]);
    process.stdout.write([task.command, ...(task.args || [])].map((word) => word + '\0').join(''));
    process.exit(0);
}
const [tasksFile, ...logs] = process.argv.slice(2);
let matchers = firstTask(tasksFile).problemMatcher;
matchers = [].concat(matchers).map((m) => (typeof m === 'string' ? builtin[m] : m));
for (const m of matchers) {
    if (!m || Array.isArray(m.pattern)) throw new Error('a matcher this runner does not know');
}
const out = [];
for (const log of logs) {
    fs.readFileSync(log, 'utf8').split('\n').forEach((line, n) => {
        for (const m of matchers) {
            const found = problem(m, line);
            if (found) out.push([`${log}:${n + 1}`, ...found].join('\t'));
        }
    });
}
process.stdout.write(out.map((line) => line + '\n').join(''));
