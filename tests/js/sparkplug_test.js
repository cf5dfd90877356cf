// SPDX-License-Identifier: MIT
// jetter-gateway as a Sparkplug B edge node, seen by a real Sparkplug decoder: the reference
// payload codec (sparkplug-payload) and an MQTT client (mqtt) on a mosquitto broker that this
// script starts on loopback, with jetter-sim behind the gateway and its control channel to
// silence it and read its registers.
//
//   node sparkplug_test.js --gateway PATH --sim PATH --mosquitto PATH
//
// Three runs: the edge node alone (births, data, seq, commands, a silent controller, a crash),
// with a primary host (STATE), and mode "both" (JSON topics beside it). Prints each check, a
// decoded NBIRTH, DBIRTH, DDATA and NDEATH, and exits with 1 when a check failed.
'use strict';

const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { children, start, portOf, control, killAll } = require('./programs');
const mqtt = require('mqtt');
const sparkplug = require('sparkplug-payload').get('spBv1.0');
const ProtoPayload = require('sparkplug-payload/lib/sparkplugPayloadProto').org.eclipse.tahu.protobuf.Payload;

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const needed of ['gateway', 'sim', 'mosquitto']) {
  if (!args[needed]) {
    console.error('usage: node sparkplug_test.js --gateway PATH --sim PATH --mosquitto PATH');
    process.exit(2);
  }
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'jetter-sparkplug-'));
let failures = 0;

function check(ok, what, detail) {
  console.log(`${ok ? 'PASS' : 'FAIL'} ${what}${ok || detail === undefined ? '' : ': ' + detail}`);
  if (!ok) failures++;
  return ok;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A number from what the decoder gives (a Long for 64-bit fields).
function num(value) {
  if (value === null || value === undefined) return value;
  if (typeof value === 'object' && typeof value.toNumber === 'function') return value.toNumber();
  return Number(value);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const port = server.address().port;
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

async function startBroker() {
  const port = await freePort();
  const conf = path.join(work, 'mosquitto.conf');
  fs.writeFileSync(conf, `listener ${port} 127.0.0.1\nallow_anonymous true\npersistence false\n`);
  const { child } = await start(args.mosquitto, ['-c', conf]);
  for (let i = 0; i < 100; i++) {
    const up = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (up) return { child, port };
    await sleep(50);
  }
  throw new Error('mosquitto did not listen');
}

async function startSim() {
  const { child, found } = await start(args.sim,
    ['--listen', '127.0.0.1:0', '--control', '127.0.0.1:0', '--live'], ['listening', 'control']);
  return { child, port: portOf(found.listening), controlPort: portOf(found.control) };
}

function gatewayConfig(sim, broker, extra) {
  const text = `[link]
kind = "tcp"
port = ${sim.port}
[driver]
interval_ms = 0
timeout_ms = 200
retry_limit = 2
[mqtt]
port = ${broker.port}
prefix = "line1"
${extra.mqtt || ''}
[sparkplug]
group_id = "plant"
edge_node_id = "gw1"
devices = { 1 = "press" }
${extra.sparkplug || ''}
[[tag]]
name = "counter"
type = 6
address = 0
[[tag]]
name = "speed"
type = 6
address = 500
writable = true
[[tag]]
name = "fixed"
type = 6
address = 600
[[tag]]
name = "pump"
type = 2
address = 10
writable = true
[[tag]]
name = "levels"
type = 3
address = 100
count = 3
writable = true
[[tag]]
name = "temperature"
type = 6
address = 700
scale = 0.1
unit = "°C"
writable = true
`;
  const file = path.join(work, `gateway-${Date.now()}.toml`);
  fs.writeFileSync(file, text);
  return file;
}

const kDatatypes = { counter: 'Int32', speed: 'Int32', fixed: 'Int32', pump: 'Boolean', levels: 24, temperature: 'Double' };

// Every message of the broker's spBv1.0/# (and the JSON topics when asked), decoded, in order.
class Recorder {
  constructor(client) {
    this.client = client;
    this.messages = [];
    this.waiters = [];
    this.datatypes = {};
    client.on('message', (topic, payload, packet) => {
      const parts = topic.split('/');
      const entry = { topic, type: parts[2], device: parts[4], retained: packet.retain, at: Date.now() };
      if (parts[0] === 'spBv1.0' && parts[1] !== 'STATE') {
        entry.raw = ProtoPayload.decode(payload);
        // As a host decodes data: by alias, with the datatype its birth gave.
        if (entry.type === 'NBIRTH' || entry.type === 'DBIRTH') {
          for (const m of entry.raw.metrics) this.datatypes[num(m.alias)] = m.datatype;
        }
        const typed = ProtoPayload.decode(payload);
        for (const m of typed.metrics) {
          if (!m.datatype && this.datatypes[num(m.alias)] !== undefined) m.datatype = this.datatypes[num(m.alias)];
        }
        entry.payload = sparkplug.decodePayload(ProtoPayload.encode(typed).finish());
        entry.payload.metrics = entry.payload.metrics || [];
        entry.payload.metrics.forEach((m, i) => {
          const array = arrayValue(typed.metrics[i]);
          if (array !== undefined) m.value = array;
        });
      } else {
        entry.text = payload.toString();
      }
      this.messages.push(entry);
      this.waiters = this.waiters.filter((w) => !w.test(entry) || (w.resolve(entry), false));
    });
  }

  // The next message from `from` on (an index) that passes test, or null after ms.
  next(test, ms, from = 0) {
    const found = this.messages.slice(from).find(test);
    if (found) return Promise.resolve(found);
    return new Promise((resolve) => {
      const waiter = { test: (m) => this.messages.indexOf(m) >= from && test(m), resolve };
      this.waiters.push(waiter);
      setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        resolve(null);
      }, ms);
    });
  }

  mark() { return this.messages.length; }
  since(from) { return this.messages.slice(from); }
}

async function recorder(broker, filters) {
  const client = mqtt.connect(`mqtt://127.0.0.1:${broker.port}`, { clean: true, reconnectPeriod: 0 });
  await new Promise((resolve, reject) => { client.on('connect', resolve); client.on('error', reject); });
  const rec = new Recorder(client);
  await client.subscribeAsync(filters, { qos: 1 });
  return rec;
}

// The elements of an Int32Array (24) or BooleanArray (32) metric, which the codec leaves out.
function arrayValue(metric) {
  if (!metric.bytesValue || metric.isNull) return undefined;
  const bytes = Buffer.from(metric.bytesValue);
  if (metric.datatype === 24) {
    const values = [];
    for (let i = 0; i + 4 <= bytes.length; i += 4) values.push(bytes.readInt32LE(i));
    return values;
  }
  if (metric.datatype === 32) {
    const count = bytes.readUInt32LE(0);
    return Array.from({ length: count }, (_, i) => ((bytes[4 + (i >> 3)] >> (7 - (i % 8))) & 1) === 1);
  }
  return undefined;
}

function int32ArrayBytes(values) {
  const bytes = Buffer.alloc(values.length * 4);
  values.forEach((v, i) => bytes.writeInt32LE(v, i * 4));
  return bytes;
}

function metricByName(payload, name) {
  return (payload.metrics || []).find((m) => m.name === name);
}

function quality(metric) {
  const q = metric.properties && metric.properties.Quality;
  return q ? num(q.value) : 192;
}

function decodedText(entry) {
  return JSON.stringify(entry.payload, (key, value) => {
    if (value && typeof value === 'object' && typeof value.toNumber === 'function') return value.toNumber();
    if (value && value.type === 'Buffer') return `bytes ${Buffer.from(value.data).toString('hex')}`;
    return value;
  }, 1).replace(/\n\s*/g, ' ');
}

// seq: 0 at each NBIRTH, one more (mod 256) with every other message of the node, NDEATH none.
function checkSeq(messages, what) {
  let expected = null;
  let broken = null;
  let wraps = 0;
  for (const m of messages) {
    if (!m.payload || m.type === 'NDEATH' || m.type === 'NCMD' || m.type === 'DCMD') continue;
    const seq = num(m.payload.seq);
    if (m.type === 'NBIRTH') expected = 0;
    else if (seq === 0) wraps++;
    if (expected !== null && seq !== expected && broken === null) broken = `${m.type} seq ${seq}, expected ${expected}`;
    expected = (seq + 1) % 256;
  }
  check(broken === null, `${what}: seq continuous modulo 256 over every message but NDEATH (${wraps} times past 255)`, broken);
  const deaths = messages.filter((m) => m.type === 'NDEATH');
  check(deaths.length > 0 && deaths.every((m) => m.payload.seq === undefined), `${what}: NDEATH carries no seq`);
  return wraps;
}

function command(client, topic, metrics) {
  return client.publishAsync(topic, sparkplug.encodePayload({ timestamp: Date.now(), metrics }), { qos: 0 });
}

async function edgeNodeRun(broker) {
  const sim = await startSim();
  const rec = await recorder(broker, ['spBv1.0/#']);
  const config = gatewayConfig(sim, broker, { mqtt: 'mode = "sparkplug"' });
  const gateway = await start(args.gateway, ['--config', config]);

  const nbirth = await rec.next((m) => m.type === 'NBIRTH', 10000);
  if (!check(nbirth !== null, 'NBIRTH published', gateway.child.log)) return;
  check(rec.messages.find((m) => m.payload) === nbirth, 'NBIRTH is the node\'s first message');
  const bdSeq = metricByName(nbirth.payload, 'bdSeq');
  check(bdSeq !== undefined && bdSeq.type === 'Int64', 'NBIRTH has the bdSeq metric (Int64)');
  check(num(nbirth.payload.seq) === 0, 'NBIRTH seq 0');
  const rebirth = metricByName(nbirth.payload, 'Node Control/Rebirth');
  check(rebirth !== undefined && rebirth.value === false && rebirth.type === 'Boolean',
    'NBIRTH has Node Control/Rebirth = false');
  check(metricByName(nbirth.payload, 'Gateway/Exchanges') !== undefined, 'NBIRTH has the gateway\'s figures');

  const dbirth = await rec.next((m) => m.type === 'DBIRTH' && m.device === 'press', 5000);
  if (!check(dbirth !== null, 'DBIRTH of device press (station 1)')) return;
  const aliases = {};
  for (const [name, type] of Object.entries(kDatatypes)) {
    const metric = metricByName(dbirth.payload, name);
    const raw = dbirth.raw.metrics.find((m) => m.name === name);
    const datatype = typeof type === 'number' ? raw && raw.datatype : metric && metric.type;
    check(metric !== undefined && datatype === type && metric.alias !== undefined && metric.timestamp !== undefined,
      `DBIRTH has ${name} with alias, timestamp and datatype ${type}`, JSON.stringify(metric));
    if (metric) aliases[name] = num(metric.alias);
  }
  const temperature = metricByName(dbirth.payload, 'temperature');
  check(temperature && temperature.properties && temperature.properties.engUnit &&
    temperature.properties.engUnit.value === '°C', 'DBIRTH carries a tag\'s unit as a property', JSON.stringify(temperature));
  const aliasList = Object.values(aliases).concat(nbirth.payload.metrics.map((m) => num(m.alias)));
  check(new Set(aliasList).size === aliasList.length, 'aliases unique across the node');

  // The live counter: DDATA of its alias alone, going up, each with its read's timestamp.
  const counterData = [];
  for (let i = 0; i < 3; i++) {
    const data = await rec.next((m) => m.type === 'DDATA' && !counterData.includes(m) &&
      m.payload.metrics.some((x) => num(x.alias) === aliases.counter && quality(x) === 192), 3000);
    if (data) counterData.push(data);
  }
  const values = counterData.map((m) => m.payload.metrics.find((x) => num(x.alias) === aliases.counter).value);
  check(values.length === 3 && values[0] < values[1] && values[1] < values[2], 'the live counter\'s metric increases', values.join(','));
  check(counterData.every((m) => m.payload.metrics.every((x) => x.name === undefined && x.timestamp !== undefined)),
    'DDATA metrics by alias without names, each with a timestamp');

  // A DCMD write reaches the controller's register; one to a read-only tag changes nothing.
  await command(rec.client, 'spBv1.0/plant/DCMD/gw1/press', [{ name: 'speed', alias: aliases.speed, type: 'Int32', value: 1234 }]);
  const speedData = await rec.next((m) => m.type === 'DDATA' &&
    m.payload.metrics.some((x) => num(x.alias) === aliases.speed && x.value === 1234), 5000);
  check(speedData !== null, 'a DCMD write shows in DDATA');
  check(await control(sim.controlPort, 'get 6 500') === '1234', 'a DCMD write reaches the controller\'s register');
  // An array tag takes an Int32Array; a value the wire cannot carry is refused.
  await rec.client.publishAsync('spBv1.0/plant/DCMD/gw1/press', Buffer.from(ProtoPayload.encode({
    timestamp: Date.now(), metrics: [{ alias: aliases.levels, datatype: 24, bytesValue: int32ArrayBytes([7, 8, 9]) }],
  }).finish()));
  const levelsData = await rec.next((m) => m.type === 'DDATA' &&
    m.payload.metrics.some((x) => num(x.alias) === aliases.levels && JSON.stringify(x.value) === '[7,8,9]'), 5000);
  check(levelsData !== null && await control(sim.controlPort, 'get 3 101') === '8',
    'a DCMD Int32Array write reaches the controller and comes back as DDATA');
  await command(rec.client, 'spBv1.0/plant/DCMD/gw1/press', [{ alias: aliases.pump, type: 'Boolean', value: true }]);
  const pumpData = await rec.next((m) => m.type === 'DDATA' &&
    m.payload.metrics.some((x) => num(x.alias) === aliases.pump && x.value === true), 5000);
  check(pumpData !== null && await control(sim.controlPort, 'get 2 10') === '1', 'a DCMD Boolean write reaches the controller');
  // A scaled tag takes its engineering value: 12.5 at scale 0.1 is 125 in the register.
  await command(rec.client, 'spBv1.0/plant/DCMD/gw1/press', [{ alias: aliases.temperature, type: 'Double', value: 12.5 }]);
  const temperatureData = await rec.next((m) => m.type === 'DDATA' &&
    m.payload.metrics.some((x) => num(x.alias) === aliases.temperature && x.value === 12.5), 5000);
  check(temperatureData !== null && await control(sim.controlPort, 'get 6 700') === '125',
    'a DCMD engineering value reaches the register raw and comes back as DDATA');
  await command(rec.client, 'spBv1.0/plant/DCMD/gw1/press', [{ alias: aliases.speed, type: 'Double', value: 1.5 }]);
  await command(rec.client, 'spBv1.0/plant/DCMD/gw1/press', [{ alias: aliases.levels, type: 'Int32', value: 70000 }]);
  await command(rec.client, 'spBv1.0/plant/DCMD/gw1/press', [{ name: 'fixed', alias: aliases.fixed, type: 'Int32', value: 99 }]);
  const markFixed = rec.mark();
  await sleep(1000);
  check(await control(sim.controlPort, 'get 6 600') === '0', 'a DCMD to a read-only tag changes nothing');
  check(await control(sim.controlPort, 'get 3 100') === '7' && await control(sim.controlPort, 'get 6 500') === '1234',
    'a DCMD value out of range or not whole changes nothing');
  check(/levels refused: 70000 is outside 0 to 65535/.test(gateway.child.log), 'the out-of-range DCMD is logged with its reason');
  check(!rec.since(markFixed).some((m) => m.type === 'DDATA' && m.payload.metrics.some((x) => num(x.alias) === aliases.fixed)),
    'no DDATA for the read-only tag');
  check(/fixed refused: the tag is read-only/.test(gateway.child.log), 'the refused DCMD is logged with its reason');

  // DDATA only for metrics that changed: each one's value or quality differs from the last.
  const last = {};
  for (const m of dbirth.payload.metrics) last[num(m.alias)] = JSON.stringify([m.value, quality(m)]);
  let unchanged = null;
  for (const m of rec.messages) {
    if (m.type === 'DBIRTH') for (const x of m.payload.metrics) last[num(x.alias)] = JSON.stringify([x.value, quality(x)]);
    if (m.type !== 'DDATA' || rec.messages.indexOf(m) < rec.messages.indexOf(dbirth)) continue;
    for (const x of m.payload.metrics) {
      const now = JSON.stringify([x.value, quality(x)]);
      if (now === last[num(x.alias)] && unchanged === null) unchanged = `alias ${num(x.alias)} ${now}`;
      last[num(x.alias)] = now;
    }
  }
  check(unchanged === null, 'DDATA carries only metrics that changed', unchanged);

  // A single timeout: the values turn STALE at once, but no DDEATH and no new DBIRTH.
  const markShort = rec.mark();
  await control(sim.controlPort, 'silent on');
  await sleep(120);
  await control(sim.controlPort, 'silent off');
  const stale = await rec.next((m) => m.type === 'DDATA' && m.payload.metrics.some((x) => quality(x) === 500), 3000, markShort);
  await sleep(1500);
  check(stale !== null, 'a single timeout turns the device\'s values STALE (Quality 500)');
  check(!rec.since(markShort).some((m) => m.type === 'DDEATH' || m.type === 'DBIRTH'), 'no DDEATH or DBIRTH for a single timeout');

  // Silent past the give-up time ((2 + 1) x 200 ms): DDEATH; answering again: DBIRTH.
  // The give-up time here: (2 + 1) x (200 ms + 200 ms of listening before the reconnect).
  const markLong = rec.mark();
  const silencedAt = Date.now();
  await control(sim.controlPort, 'silent on');
  const ddeath = await rec.next((m) => m.type === 'DDEATH' && m.device === 'press', 5000, markLong);
  check(ddeath !== null && ddeath.at - silencedAt >= 1200,
    'DDEATH when the controller stays silent past the give-up time, not sooner',
    ddeath && `after ${ddeath.at - silencedAt} ms`);
  await control(sim.controlPort, 'silent off');
  const reborn = await rec.next((m) => m.type === 'DBIRTH' && m.device === 'press', 5000, markLong);
  check(reborn !== null, 'DBIRTH when the controller answers again');

  // NCMD Node Control/Rebirth: NBIRTH (seq 0, the same bdSeq) and DBIRTH again.
  const markRebirth = rec.mark();
  await command(rec.client, 'spBv1.0/plant/NCMD/gw1', [{ name: 'Node Control/Rebirth', type: 'Boolean', value: true }]);
  const again = await rec.next((m) => m.type === 'NBIRTH', 5000, markRebirth);
  check(again !== null && num(metricByName(again.payload, 'bdSeq').value) === num(bdSeq.value),
    'NCMD rebirth: NBIRTH again with the same bdSeq');
  check(await rec.next((m) => m.type === 'DBIRTH', 5000, markRebirth) !== null, 'NCMD rebirth: DBIRTH again');

  // kill -9: the broker publishes the will, NDEATH with the NBIRTH's bdSeq.
  await sleep(300);
  gateway.child.kill('SIGKILL');
  const ndeath = await rec.next((m) => m.type === 'NDEATH', 10000);
  check(ndeath !== null && num(metricByName(ndeath.payload, 'bdSeq').value) === num(bdSeq.value) && !ndeath.retained,
    'kill -9: NDEATH (the will, not retained) with the NBIRTH\'s bdSeq');
  check(checkSeq(rec.messages, 'edge node') > 0, 'edge node: seq went past 255 to 0');

  console.log('NBIRTH ' + nbirth.topic + ' ' + decodedText(nbirth));
  console.log('DBIRTH ' + dbirth.topic + ' ' + decodedText(dbirth));
  console.log('DDATA  ' + counterData[0].topic + ' ' + decodedText(counterData[0]));
  console.log('DDATA  ' + stale.topic + ' ' + decodedText(stale));
  if (ndeath) console.log('NDEATH ' + ndeath.topic + ' ' + decodedText(ndeath));
  rec.client.end(true);
  sim.child.kill('SIGTERM');
}

async function primaryHostRun(broker) {
  const sim = await startSim();
  const rec = await recorder(broker, ['spBv1.0/#']);
  const state = (online, timestamp) => rec.client.publishAsync('spBv1.0/STATE/scada',
    JSON.stringify({ online, timestamp }), { qos: 1, retain: true });
  let clock = Date.now();
  await state(false, clock++);
  const config = gatewayConfig(sim, broker, { mqtt: 'mode = "sparkplug"', sparkplug: 'primary_host_id = "scada"' });
  const gateway = await start(args.gateway, ['--config', config]);
  const early = await rec.next((m) => m.type === 'NBIRTH', 2000);
  check(early === null, 'primary host offline: no births');
  const mark = rec.mark();
  await state(true, clock++);
  const first = await rec.next((m) => m.type === 'NBIRTH', 5000, mark);
  if (!check(first !== null, 'primary host online: NBIRTH', gateway.child.log)) return;
  const firstBdSeq = num(metricByName(first.payload, 'bdSeq').value);
  await rec.next((m) => m.type === 'DBIRTH', 3000, mark);
  const markOffline = rec.mark();
  await state(false, clock++);
  const death = await rec.next((m) => m.type === 'NDEATH', 5000, markOffline);
  check(death !== null && num(metricByName(death.payload, 'bdSeq').value) === firstBdSeq,
    'primary host offline: NDEATH with the NBIRTH\'s bdSeq');
  await sleep(1000);
  check(!rec.since(markOffline).some((m) => m.type === 'NBIRTH'), 'primary host offline: no births after the reconnect');
  const markBack = rec.mark();
  await state(true, clock++);
  const second = await rec.next((m) => m.type === 'NBIRTH', 5000, markBack);
  check(second !== null && num(metricByName(second.payload, 'bdSeq').value) === (firstBdSeq + 1) % 256,
    'primary host back: births with the next bdSeq', second && decodedText(second));
  // A STATE older than the last one seen is ignored.
  const markOld = rec.mark();
  await state(false, clock - 10);
  await sleep(800);
  check(!rec.since(markOld).some((m) => m.type === 'NDEATH'), 'an older STATE is ignored');
  // A clean stop publishes NDEATH before the disconnect.
  const markStop = rec.mark();
  gateway.child.kill('SIGTERM');
  const stopDeath = await rec.next((m) => m.type === 'NDEATH', 5000, markStop);
  check(stopDeath !== null && num(metricByName(stopDeath.payload, 'bdSeq').value) === (firstBdSeq + 1) % 256,
    'clean stop: NDEATH with the current bdSeq');
  const status = gateway.child.exitCode !== null ? gateway.child.exitCode
    : await new Promise((resolve) => gateway.child.once('exit', (code) => resolve(code)));
  check(status === 0, 'clean stop: exit status 0', `${status}: ${gateway.child.log}`);
  check(rec.since(markStop).filter((m) => m.type === 'NDEATH').length === 1, 'clean stop: one NDEATH only');
  checkSeq(rec.messages, 'primary host');
  await rec.client.publishAsync('spBv1.0/STATE/scada', '', { qos: 1, retain: true });
  rec.client.end(true);
  sim.child.kill('SIGTERM');
}

async function bothRun(broker) {
  const sim = await startSim();
  const rec = await recorder(broker, ['spBv1.0/#', 'line1/#']);
  const config = gatewayConfig(sim, broker, { mqtt: 'mode = "both"' });
  const gateway = await start(args.gateway, ['--config', config]);
  const nbirth = await rec.next((m) => m.type === 'NBIRTH', 10000);
  const online = await rec.next((m) => m.topic === 'line1/status' && m.text === 'online', 10000);
  const counter = await rec.next((m) => m.topic === 'line1/counter' && /"good"/.test(m.text), 10000);
  check(nbirth !== null && online !== null && counter !== null, 'mode both: Sparkplug births and JSON topics both served', gateway.child.log);
  const mark = rec.mark();
  gateway.child.kill('SIGKILL');
  const ndeath = await rec.next((m) => m.type === 'NDEATH', 10000, mark);
  const offline = await rec.next((m) => m.topic === 'line1/status' && m.text === 'offline', 10000, mark);
  check(ndeath !== null && offline !== null, 'mode both: after kill -9 each connection\'s will: NDEATH and status offline');
  rec.client.end(true);
  sim.child.kill('SIGTERM');
}

async function main() {
  const broker = await startBroker();
  try {
    await edgeNodeRun(broker);
    await primaryHostRun(broker);
    await bothRun(broker);
    // A sanitizer's report in a gateway's log (the sanitize and tsan trees) fails the run.
    const reports = children.filter((c) => /runtime error:|Sanitizer/.test(c.log));
    check(reports.length === 0, 'no sanitizer report from the programs', reports.map((c) => c.log).join('\n'));
  } finally {
    killAll();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(failures === 0 ? 'all checks passed' : `${failures} checks failed`);
  process.exit(failures === 0 ? 0 : 1);
}

const deadline = setTimeout(() => {
  console.log('FAIL the run took longer than 120 s');
  killAll();
  process.exit(1);
}, 120000);
deadline.unref();
main().catch((error) => {
  console.log('FAIL ' + error.stack);
  killAll();
  process.exit(1);
});
