// SPDX-License-Identifier: MIT
// What the Node tests share: starting the project's programs and the broker as child
// processes, reading the addresses they print, the simulator's control channel, and stopping
// them. Every child started here is in `children`, so that a test can stop all of them.
'use strict';

const { spawn } = require('child_process');
const net = require('net');
const readline = require('readline');

const children = [];

// Starts a program. Resolves with { child, found } once it has printed a line starting with
// each of `words` followed by a space ("listening", "control", "http"), found[word] holding
// the rest of that line; with no words, at once. Rejects when the program ends first or
// prints them not within `timeoutMs`. child.log collects its standard error.
function start(program, argv, words = [], timeoutMs = 20000) {
  const child = spawn(program, argv, { stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(child);
  child.log = '';
  child.stderr.on('data', (data) => { child.log += data.toString(); });
  const found = {};
  return new Promise((resolve, reject) => {
    if (words.length === 0) {
      child.stdout.resume();
      resolve({ child, found });
      return;
    }
    const timer = setTimeout(() => reject(new Error(`${program} did not start: ${child.log}`)), timeoutMs);
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
      for (const word of words) {
        if (!(word in found) && line.startsWith(word + ' ')) found[word] = line.slice(word.length + 1);
      }
      if (words.every((word) => word in found)) {
        clearTimeout(timer);
        resolve({ child, found });
      }
    });
    child.on('exit', (code) => reject(new Error(`${program} ended with ${code}: ${child.log}`)));
  });
}

// The port of an address "HOST:PORT" as the programs print it.
function portOf(address) {
  return Number(address.slice(address.lastIndexOf(':') + 1));
}

// One command on jetter-sim's control channel; resolves with its answer line.
function control(port, command) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.write(command + '\n'));
    let answer = '';
    const timer = setTimeout(() => {
      socket.destroy();
      reject(new Error('no answer to ' + command));
    }, 5000);
    socket.on('data', (data) => {
      answer += data.toString();
      if (answer.includes('\n')) {
        clearTimeout(timer);
        socket.end();
        resolve(answer.trim());
      }
    });
    socket.on('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
  });
}

// Stops a child with SIGTERM, with SIGKILL after 10 s; resolves with its exit status (null
// when it had to be killed).
function stop(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve(child.exitCode);
    const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolve(code);
    });
    child.kill('SIGTERM');
  });
}

// Kills every child still running, at once (a failed or timed-out test).
function killAll() {
  for (const child of children) if (child.exitCode === null) child.kill('SIGKILL');
}

module.exports = { children, start, portOf, control, stop, killAll };
