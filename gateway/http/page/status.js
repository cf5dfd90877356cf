// SPDX-License-Identifier: MIT
// The status page: the table and the header follow /api/events; the trend chart starts from
// /api/history and takes a point at each cycle event.
'use strict';

const writes = document.body.dataset.writes === 'true';
const rows = new Map(); // tag index -> {tag, cells, receivedAt}
const ticked = new Set();
const maxPoints = 3000;
const colours = ['#1f5fa8', '#c2410c', '#2a7d2e', '#7c3aed', '#b3261e', '#0e7490', '#a16207'];
let chart = null;

function text(id, value) {
  document.getElementById(id).textContent = value;
}

function valueText(value) {
  if (value === null || value === undefined) return '-';
  return Array.isArray(value) ? value.join(', ') : String(value);
}

function ageText(row) {
  if (row.tag.ageMs === null) return '-';
  const ms = row.tag.ageMs + (Date.now() - row.receivedAt);
  return ms < 10000 ? (ms / 1000).toFixed(1) + ' s' : Math.round(ms / 1000) + ' s';
}

function makeRow(tag) {
  const tr = document.createElement('tr');
  tr.id = 'tag-' + tag.name;
  tr.dataset.name = tag.name;
  const cells = {};
  for (const name of ['trend', 'name', 'value', 'unit', 'quality', 'age', 'lastGood', 'write']) {
    const td = document.createElement('td');
    td.className = name === 'lastGood' ? 'last-good' : name;
    tr.appendChild(td);
    cells[name] = td;
  }
  const box = document.createElement('input');
  box.type = 'checkbox';
  box.addEventListener('change', () => {
    if (box.checked) ticked.add(tag.index); else ticked.delete(tag.index);
    redrawSeries();
  });
  cells.trend.appendChild(box);
  cells.name.textContent = tag.name;
  cells.name.title = tag.description || '';
  if (writes && tag.writable) {
    const input = document.createElement('input');
    input.size = 10;
    const button = document.createElement('button');
    button.textContent = 'write';
    const outcome = document.createElement('span');
    outcome.className = 'outcome';
    button.addEventListener('click', () => writeTag(tag.name, input.value, outcome));
    cells.write.append(input, button, outcome);
  } else {
    cells.write.hidden = true;
  }
  document.getElementById('tags').appendChild(tr);
  return {tag, cells, receivedAt: Date.now()};
}

function showTag(tag) {
  let row = rows.get(tag.index);
  if (!row) {
    row = makeRow(tag);
    rows.set(tag.index, row);
  }
  row.tag = tag;
  row.receivedAt = Date.now();
  row.cells.value.textContent = valueText(tag.value);
  row.cells.unit.textContent = tag.unit;
  row.cells.quality.innerHTML = '';
  const badge = document.createElement('span');
  badge.className = 'q q-' + tag.quality;
  badge.dataset.quality = tag.quality;
  badge.textContent = tag.qualityText;
  row.cells.quality.appendChild(badge);
  row.cells.age.textContent = ageText(row);
  row.cells.lastGood.textContent = tag.lastGood ? tag.lastGood.replace('T', ' ').replace('Z', '') : '-';
}

function showLine(line) {
  const link = document.getElementById('link');
  link.textContent = line.link.state;
  link.className = 'state-' + line.link.state;
  const stations = document.getElementById('stations');
  stations.innerHTML = '';
  for (const [number, station] of Object.entries(line.stations)) {
    const span = document.createElement('span');
    span.className = 'state-' + station.state;
    span.textContent = number + ' ' + station.state + ' ';
    span.title = station.reason + ' since ' + station.since;
    stations.appendChild(span);
  }
  text('cycle-ms', line.cycleMs.toFixed(1));
  text('cycles', line.cycles);
  text('exchanges', line.exchanges);
  text('retries', line.retries);
  text('given-up', Object.values(line.givenUp).reduce((a, b) => a + b, 0));
}

async function writeTag(name, input, outcome) {
  let value;
  try {
    value = JSON.parse(input.trim().startsWith('[') ? input : '[' + input + ']');
  } catch (e) {
    outcome.textContent = 'not a number';
    return;
  }
  outcome.textContent = '...';
  const headers = {'Content-Type': 'application/json'};
  const token = document.getElementById('token').value;
  if (token) headers.Authorization = 'Bearer ' + token;
  try {
    const reply = await fetch('/api/write', {method: 'POST', headers,
                                             body: JSON.stringify({tag: name, value})});
    const body = await reply.json();
    outcome.textContent = body.result + (body.reason ? ': ' + body.reason : '');
    outcome.dataset.result = body.result;
  } catch (e) {
    outcome.textContent = 'no answer';
    outcome.dataset.result = 'no-answer';
  }
}

// The chart: the cycle time on the left axis, the ticked tags on the right one.
const history = {t: [], cycleMs: [], tags: []};

function series(index) {
  return history.t.map((t, i) => ({x: t, y: history.tags[index] ? history.tags[index][i] : null}));
}

function redrawSeries() {
  if (!chart) return;
  chart.data.datasets.length = 1;
  for (const index of ticked) {
    const row = rows.get(index);
    const colour = colours[chart.data.datasets.length % colours.length];
    chart.data.datasets.push({label: row ? row.tag.name : String(index), data: series(index),
                              yAxisID: 'values', pointRadius: 0, borderWidth: 1.5,
                              borderColor: colour, backgroundColor: colour, spanGaps: false});
  }
  chart.update('none');
}

function addPoint(t, cycleMs) {
  history.t.push(t);
  history.cycleMs.push(cycleMs);
  for (const [index, row] of rows) {
    if (!history.tags[index]) history.tags[index] = new Array(history.t.length - 1).fill(null);
    const good = row.tag.quality === 'good' && typeof row.tag.value === 'number';
    history.tags[index].push(good ? row.tag.value : null);
  }
  if (history.t.length > maxPoints) {
    history.t.shift();
    history.cycleMs.shift();
    for (const values of history.tags) if (values) values.shift();
  }
  if (!chart) return;
  chart.data.datasets[0].data = history.t.map((t, i) => ({x: t, y: history.cycleMs[i]}));
  for (let i = 1; i < chart.data.datasets.length; ++i) {
    const index = [...ticked][i - 1];
    chart.data.datasets[i].data = series(index);
  }
  chart.update('none');
}

function makeChart() {
  if (typeof Chart === 'undefined') return;
  const timeOfDay = (ms) => new Date(ms).toISOString().substring(11, 19);
  chart = new Chart(document.getElementById('trend-canvas'), {
    type: 'line',
    data: {datasets: [{label: 'cycle ms',
                       data: history.t.map((t, i) => ({x: t, y: history.cycleMs[i]})),
                       yAxisID: 'cycle', pointRadius: 0, borderWidth: 1.5,
                       borderColor: '#555', backgroundColor: '#555'}]},
    options: {animation: false, maintainAspectRatio: false, parsing: false, normalized: true,
              scales: {x: {type: 'linear', ticks: {callback: timeOfDay, maxTicksLimit: 8}},
                       cycle: {type: 'linear', position: 'left', beginAtZero: true,
                               title: {display: true, text: 'cycle ms'}},
                       values: {type: 'linear', position: 'right',
                                grid: {drawOnChartArea: false}}}}
  });
  window.trendChart = chart;
}

async function start() {
  if (writes) {
    document.getElementById('write-token').hidden = false;
    for (const th of document.querySelectorAll('.write-column')) th.hidden = false;
  }
  try {
    const got = await (await fetch('/api/history')).json();
    const from = Math.max(0, got.t.length - maxPoints);
    history.t = got.t.slice(from);
    history.cycleMs = got.cycleMs.slice(from);
    history.tags = got.tags.map((values) => values.slice(from));
  } catch (e) {
    // The chart starts empty.
  }
  makeChart();
  const events = new EventSource('/api/events');
  events.addEventListener('tag', (e) => showTag(JSON.parse(e.data)));
  events.addEventListener('line', (e) => showLine(JSON.parse(e.data)));
  events.addEventListener('cycle', (e) => {
    const line = JSON.parse(e.data);
    showLine(line);
    addPoint(Date.now(), line.cycleMs);
  });
  events.addEventListener('open', () => text('connection', ''));
  events.addEventListener('error', () => text('connection', 'no connection to the gateway'));
  setInterval(() => { for (const row of rows.values()) row.cells.age.textContent = ageText(row); },
              250);
}

start();
